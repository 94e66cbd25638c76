#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// A brief notice over the owner window (or the screen) that never takes the focus and fades out by itself.
// There is one at a time: a new notice replaces the one on screen.
class Toast final : public QWidget {
    Q_OBJECT
public:
    // Shows text for about itime milliseconds, but never shorter than it takes to read it.
    static void Show(const QString& text, bool centred, QWidget* owner, int itime);
    // How long a notice stays before it fades: itime, raised to a reading floor of 500 ms plus 60 ms a
    // character, the floor itself at most 2500 ms. So itime 10 with "复制成功" stays 740 ms.
    static int DisplayMs(const QString& text, int itime);
    static Toast* Current();

private:
    explicit Toast(QWidget* owner);
    void present(const QString& text, bool centred, int itime);
    void fadeOut();

    QLabel* m_label;
    QTimer m_hold;
    QPropertyAnimation* m_fade;
    static QPointer<Toast> s_current;
};
