#pragma once

#include <QPointer>
#include <QWidget>

// A speech bubble whose arrow points at a control and follows it while the control or any of its parents
// moves; it hides while the control is hidden and goes when the control goes. One at a time.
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

private:
    GuideBubble(QWidget* target, const QString& text);
    void follow();

    QPointer<QWidget> m_target;
    QString m_text;
    QList<QPointer<QWidget>> m_watched;
    static QPointer<GuideBubble> s_current;
};
