// The baseline of the start-up benchmark: a minimal Qt Widgets program that shows one window. It prints
// "shown" when the window is first painted and ends at once.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class FirstPaint final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            _exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(382, 160);
    FirstPaint filter;
    window.installEventFilter(&filter);
    window.show();
    return app.exec();
}
