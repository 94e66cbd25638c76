// The baselines of the start-up benchmark: a minimal Qt Widgets program that shows one window and prints "shown"
// when the window is first painted, then ends at once. With the argument "text" the window is a label with the
// login window's texts in its font, and "shown" comes once that text has been drawn: the least that any window
// with this text pays for fonts (font configuration, the CJK fallback) before a user can read it.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

void shown() {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    _exit(0);
}

class FirstPaint final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            shown();
        return QObject::eventFilter(watched, event);
    }
};

class TextWindow final : public QLabel {
public:
    TextWindow()
        : QLabel(QStringLiteral(
              "用户名：  密    码：\n记住密码  自动登录\n马上登录  马上注册\n正在获取服务器信息,请稍后...")) {
        setFont(QFont(QStringLiteral("Tahoma"), 9));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        shown();
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Only the window measured is made: the plain baseline builds no label.
    const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
    const std::unique_ptr<QWidget> window = text ? std::make_unique<TextWindow>() : std::make_unique<QWidget>();
    window->resize(382, 160);
    FirstPaint filter;
    if (!text)
        window->installEventFilter(&filter);
    window->show();
    return app.exec();
}
