#include "windowfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect FitWithin(const QRect& wanted, const QSize& least, const QRect& room) {
    const QRect inside =
        room.adjusted(kWindowFrameAllowance, kWindowTitleAllowance, -kWindowFrameAllowance, -kWindowFrameAllowance);
    const QSize size = wanted.size().boundedTo(inside.size()).expandedTo(least);
    // Right and bottom edges first, then left and top: a window wider than the room keeps its corner on it.
    const int x = std::max(inside.left(), std::min(wanted.left(), inside.right() + 1 - size.width()));
    const int y = std::max(inside.top(), std::min(wanted.top(), inside.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

namespace {

class WindowFitFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Show reaches a window before it is mapped: resized here, it never appears larger.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog) || w->isMaximized() || w->isFullScreen())
            return false;
        const QScreen* screen = w->screen();
        if (!screen)
            return false;
        const QRect fitted = FitWithin(w->geometry(), w->minimumSize(), screen->availableGeometry());
        if (!w->testAttribute(Qt::WA_Moved)) { // the window manager places it
            if (fitted.size() != w->size())
                w->resize(fitted.size());
        } else if (fitted != w->geometry()) {
            w->setGeometry(fitted);
        }
        return false;
    }
};

} // namespace

void InstallWindowFit() {
    static const bool installed = [] {
        qApp->installEventFilter(new WindowFitFilter(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}
