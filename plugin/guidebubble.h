#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

// A speech bubble whose arrow points at a control, from below or from above, whichever covers less of the
// controls beside it (never the code that arrived under the number it points at). It is a child of the
// control's window, drawn over the window's other controls and never over other windows or the window's own dialogs; it
// follows the control while the control or any of its parents moves, hides while the control is out of sight or the
// window is hidden or inactive, goes when the control goes, and goes when it is clicked or Escape is pressed in its
// window. One at a time.
class GuideBubble final : public QWidget {
    Q_OBJECT
public:
    static void Show(QWidget* target, const QString& text);
    static void Close();
    static GuideBubble* Current();

    QWidget* target() const { return m_target; }
    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    GuideBubble(QWidget* target, const QString& text);
    void follow();
    // How much of the controls a user works with the bubble would cover at place (in its window).
    int covered(const QRect& place) const;

    QPointer<QWidget> m_target;
    QString m_text;
    QList<QPointer<QWidget>> m_watched;
    bool m_above = false; // no room below the control: the bubble stands above it, its arrow pointing down
    int m_tipX = 0;       // where the arrow points, from the bubble's left edge
    QTimer recheck;
    static QPointer<GuideBubble> s_current;
};
