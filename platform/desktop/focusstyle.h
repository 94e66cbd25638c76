#pragma once

#include <QProxyStyle>

// Fusion and several other styles draw no focus on a text view, list or scroll area, and the same look for a
// focused push button as for the default one: a keyboard user cannot tell where the focus is. Over the style
// the desktop chose, this one outlines those controls in the highlight colour while they have the keyboard
// focus (only after the keyboard moved it, as styles do for their own focus marks).
class TFocusStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    // Check boxes (in rows too) and radio buttons, with an edge that shows on the palette's window and list colours.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // Puts the style over the application's, once.
    static void Install();
};

// Gives w the focus where a request has ended, with its focus mark drawn as after a key: the user goes on from
// there with the keyboard and has to see where that is.
void FocusWithMark(QWidget* w);
