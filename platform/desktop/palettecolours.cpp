#include "palettecolours.h"

#include <QEvent>
#include <QWidget>

QColor AlertColour(const QPalette& palette, QPalette::ColorRole background) {
    return palette.color(background).lightnessF() > 0.5 ? QColor(0xb0, 0x00, 0x00) : QColor(0xff, 0x8a, 0x80);
}

namespace {

const char* const kAlertRole = "keloAlertRole";
const char* const kAlertBackground = "keloAlertBackground";

// Colours by palette, not by style sheet: a style sheet gives each widget a style object of its own, and
// hundreds of frames may be open.
void applyAlertColour(QWidget* w) {
    const auto role = QPalette::ColorRole(w->property(kAlertRole).toInt());
    const QColor colour = AlertColour(w->palette(), QPalette::ColorRole(w->property(kAlertBackground).toInt()));
    if (w->palette().color(QPalette::Active, role) == colour)
        return; // also ends the palette change that setting it sends
    QPalette palette = w->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    w->setPalette(palette);
}

class AlertColourKeeper final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange && watched->isWidgetType())
            applyAlertColour(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void SetAlertColour(QWidget* w, QPalette::ColorRole role, QPalette::ColorRole background) {
    static AlertColourKeeper* const keeper = new AlertColourKeeper; // lives as long as the program
    w->setProperty(kAlertRole, int(role));
    w->setProperty(kAlertBackground, int(background));
    applyAlertColour(w);
    w->removeEventFilter(keeper); // once, however often it is called
    w->installEventFilter(keeper);
}

void StyleAsLink(QWidget* w) {
    // The link colour has no disabled shade of its own in most palettes: a disabled link would look enabled.
    w->setForegroundRole(w->isEnabled() ? QPalette::Link : QPalette::WindowText);
    QFont font = w->font();
    font.setUnderline(w->isEnabled());
    w->setFont(font);
}

void SetLinkEnabled(QWidget* w, bool enabled) {
    w->setEnabled(enabled);
    StyleAsLink(w);
}

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    return dark;
}
