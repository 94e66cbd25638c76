#include "palettecolours.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

double relativeLuminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

QColor ReadableOn(const QColor& colour, const QColor& back, const QColor& otherBack, double ratio) {
    const QColor towards = relativeLuminance(back) + relativeLuminance(otherBack) < 0.36 ? Qt::white : Qt::black;
    for (int step = 0; step <= 50; ++step) {
        const QColor c = mix(colour, towards, step / 50.0);
        if (contrast(c, back) >= ratio && contrast(c, otherBack) >= ratio)
            return c.toRgb();
    }
    return towards;
}

namespace {

// Above 4.5: thin glyphs are drawn fainter than their colour at their edges.
constexpr double kTextRatio = 5.0;

// The colours ReadablePalette may change.
const std::pair<QPalette::ColorGroup, QPalette::ColorRole> kReadableRoles[] = {
    {QPalette::Active, QPalette::Link},         {QPalette::Active, QPalette::LinkVisited},
    {QPalette::Inactive, QPalette::Link},       {QPalette::Inactive, QPalette::LinkVisited},
    {QPalette::Disabled, QPalette::WindowText}, {QPalette::Disabled, QPalette::Text},
    {QPalette::Disabled, QPalette::ButtonText}};

} // namespace

bool SameReadableColours(const QPalette& a, const QPalette& b) {
    for (const auto& [group, role] : kReadableRoles) {
        if (a.color(group, role) != b.color(group, role))
            return false;
    }
    return true;
}

QPalette ReadablePalette(const QPalette& palette, const QColor& page) {
    // Read against the tab page too, when there is one: the text stays readable on the window as well.
    const auto onPage = [&page](const QColor& colour, const QColor& window) {
        return page.isValid() ? ReadableOn(colour, page, window, kTextRatio) : colour;
    };
    QPalette readable = palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor window = palette.color(group, QPalette::Window);
        const QColor base = palette.color(group, QPalette::Base);
        for (const auto role : {QPalette::Link, QPalette::LinkVisited})
            readable.setColor(group, role,
                              onPage(ReadableOn(palette.color(group, role), window, base, kTextRatio), window));
    }
    const QColor window = palette.color(QPalette::Disabled, QPalette::Window);
    const QColor base = palette.color(QPalette::Disabled, QPalette::Base);
    const QColor button = palette.color(QPalette::Disabled, QPalette::Button);
    readable.setColor(
        QPalette::Disabled, QPalette::WindowText,
        onPage(ReadableOn(palette.color(QPalette::Disabled, QPalette::WindowText), window, button, kTextRatio),
               window));
    // A label that takes the focus (a pager's link) draws through a text document, in the text colour: on the page
    // as much as in lists.
    readable.setColor(
        QPalette::Disabled, QPalette::Text,
        onPage(ReadableOn(palette.color(QPalette::Disabled, QPalette::Text), base, window, kTextRatio), window));
    // A flat button (a pager's) is its text alone on the page.
    readable.setColor(
        QPalette::Disabled, QPalette::ButtonText,
        onPage(ReadableOn(palette.color(QPalette::Disabled, QPalette::ButtonText), button, window, kTextRatio),
               window));
    return readable;
}

QColor TabPageColour(const QStyle* style, const QPalette& palette) {
    static const QStyle* drawnBy = nullptr;
    static qint64 drawnFor = -1; // the palette's cache key
    static QColor colour;
    if (style != drawnBy || palette.cacheKey() != drawnFor) {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(palette.color(QPalette::Window));
        QPainter painter(&image);
        QStyleOptionTabWidgetFrame page;
        page.rect = QRect(-16, -16, 40, 40); // the image is the middle of the page, clear of its edges
        page.palette = palette;
        style->drawPrimitive(QStyle::PE_FrameTabWidget, &page, &painter);
        painter.end();
        colour = image.pixelColor(4, 4);
        drawnBy = style;
        drawnFor = palette.cacheKey();
    }
    return colour;
}

QColor IndicatorEdge(const QPalette& palette, const QColor& page) {
    const QColor window = palette.color(QPalette::Window);
    const QColor edge = ReadableOn(window, window, palette.color(QPalette::Base), 3.0);
    return page.isValid() ? ReadableOn(edge, page, window, 3.0) : edge;
}

namespace {

class ReadableColourKeeper final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // After the change has reached every window: a palette set from inside its own notice would be half-done.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            QMetaObject::invokeMethod(this, &ReadableColourKeeper::apply, Qt::QueuedConnection);
        return false;
    }

    static void apply() {
        const QPalette readable =
            ReadablePalette(QApplication::palette(), TabPageColour(QApplication::style(), QApplication::palette()));
        if (!SameReadableColours(readable, QApplication::palette())) // what is readable already ends the round
            QApplication::setPalette(readable);
    }
};

} // namespace

void InstallReadableColours() {
    static const bool installed = [] {
        qApp->installEventFilter(new ReadableColourKeeper(qApp));
        ReadableColourKeeper::apply();
        return true;
    }();
    Q_UNUSED(installed);
}
