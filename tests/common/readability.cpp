/*
 * Measures how readable widget text is. luminance applies the WCAG relative-luminance weights to
 * gamma-expanded channels. ContrastRatio compares two luminances. HardToRead walks the visible
 * labels, line edits and plain-text edits under root that show text, and lists each one whose
 * ratio is below 4.5 by object name and ratio to two decimals.
 */
#include "readability.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        // Expands an sRGB channel in 0..1: values up to 0.03928 are linear and divided by 12.92,
        // larger ones use the 2.4 power.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor behind(const QWidget* w) {
    // Starts at the parent. The first ancestor that fills its background, or is a window, gives
    // its background-role colour; a scroll area gives its viewport's colour instead. With no such
    // ancestor, the widget's own Window colour is used.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            return area->viewport()->palette().color(area->viewport()->backgroundRole());
    }
    return w->palette().color(QPalette::Window);
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite. Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList HardToRead(const QWidget* root) {
    QStringList found;
    const auto check = [&](const QWidget* w, const QColor& text, const QColor& back) {
        const double ratio = ContrastRatio(text, back);
        if (ratio < 4.5)
            found.append(QStringLiteral("%1: %2").arg(w->objectName()).arg(ratio, 0, 'f', 2));
    };
    // A disabled control may read faintly: that is how it says it is disabled.
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && label->isEnabled() && !label->text().trimmed().isEmpty())
            check(label, label->palette().color(label->foregroundRole()), behind(label));
    }
    for (const QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        // Edits are judged by their Text colour over their own Base colour rather than by an
        // ancestor, and they are checked whether or not they are enabled.
        if (edit->isVisibleTo(root) && !edit->text().isEmpty())
            check(edit, edit->palette().color(QPalette::Text), edit->palette().color(QPalette::Base));
    }
    for (const QPlainTextEdit* memo : root->findChildren<QPlainTextEdit*>()) {
        if (memo->isVisibleTo(root) && !memo->toPlainText().isEmpty())
            check(memo, memo->palette().color(QPalette::Text), memo->palette().color(QPalette::Base));
    }
    return found;
}
