/*
 * An application-wide event filter turns a plain Return or Enter on a focused, enabled, visible
 * push button into one click and swallows the key, so no dialog's default button acts on it.
 */
#include "buttonkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class EnterOnButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out; any other modifier lets
        // the key through.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        // A held key clicks once; its repeats are swallowed without a click.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void InstallEnterOnButtons() {
    static const bool installed = [] {
        qApp->installEventFilter(new EnterOnButtons(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}
