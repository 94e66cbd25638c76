#pragma once

#include <QLabel>

// Makes a label that acts on a click (a link drawn as a label, a code to copy) a button for the keyboard and for
// assistive technology: it takes the focus by Tab (not by a click) and shows it in the highlight colours, Enter and
// Space act on it, and a screen reader meets a button with a press action. The click itself stays with whoever handles
// the label's left-button release: a key or the press action reaches them as one. Given an accessibleName (what it
// does), the label's changing text (a state) is its description.
void MakeActionLabel(QLabel* label);

// A one-line label drawn as a plain label is, also while it takes the focus. Qt gives a label that takes the focus a
// text document for its size and its paint (about 0.2 ms each time); hundreds of frames with a few such labels each,
// and a code label per SMS, would spend most of their time there. Set its text with SetText: QLabel::setText builds
// that document too.
class TActionLabel final : public QLabel {
    Q_OBJECT
public:
    explicit TActionLabel(QWidget* parent = nullptr);
    TActionLabel(const QString& text, QWidget* parent);

    void SetText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    mutable QSize hint; // for hintText; empty after a change of font or style
    mutable QString hintText;
};
