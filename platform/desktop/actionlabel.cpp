#include "actionlabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

const char* const kActionProperty = "keloActionLabel";
const char* const kRoleProperty = "keloActionLabelRole"; // the foreground role while it has no focus

void press(QLabel* label) {
    if (!label->isEnabled())
        return;
    const QPointF at(1, 1);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(label, &release);
}

class ActionLabelAccessible final : public QAccessibleWidget {
public:
    explicit ActionLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        const QString shown = static_cast<QLabel*>(widget())->text().trimmed();
        const bool named = !widget()->accessibleName().isEmpty();
        // Named for its action, a label whose text tells a state ("第1次获取中") has that text as its description.
        if (t == QAccessible::Name && !named)
            return shown;
        if (t == QAccessible::Description && named && widget()->accessibleDescription().isEmpty() &&
            shown != widget()->accessibleName())
            return shown;
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            press(static_cast<QLabel*>(widget()));
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (className != QLatin1String("QLabel") || !label || !label->property(kActionProperty).toBool())
        return nullptr;
    return new ActionLabelAccessible(label);
}

class ActionLabelKeys final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label) // on its way out
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
                return false;
            press(label);
            return true;
        }
        case QEvent::FocusIn:
            label->setProperty(kRoleProperty, int(label->foregroundRole()));
            label->setBackgroundRole(QPalette::Highlight);
            label->setForegroundRole(QPalette::HighlightedText);
            label->setAutoFillBackground(true);
            return false;
        case QEvent::FocusOut:
            label->setAutoFillBackground(false);
            label->setForegroundRole(QPalette::ColorRole(label->property(kRoleProperty).toInt()));
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void MakeActionLabel(QLabel* label) {
    static ActionLabelKeys* const keys = [] {
        QAccessible::installFactory(&accessibleFor);
        return new ActionLabelKeys; // lives as long as the program
    }();
    // Qt keeps the interface it made first (setting a label's text makes one): it goes, so the next is ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    label->setProperty(kActionProperty, true);
    label->setFocusPolicy(Qt::TabFocus); // a mouse click acts at once, and leaves no highlight behind
    label->installEventFilter(keys);
}

TActionLabel::TActionLabel(QWidget* parent) : QLabel(parent) {}

TActionLabel::TActionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TActionLabel::SetText(const QString& text) {
    if (text == this->text())
        return;
    // Without the focus policy QLabel keeps the text alone (and drops a document it may have built).
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::NoFocus);
    setText(text);
    setFocusPolicy(policy);
    if (!accessibleName().isEmpty()) { // the text is its description: a screen reader hears the new state
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// As QLabel measures a one-line text without its document.
QSize TActionLabel::sizeHint() const {
    if (hint.isEmpty() || hintText != text()) {
        ensurePolished();
        hintText = text();
        const QMargins m = contentsMargins();
        const int flags = int(alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
        const QRect text = fontMetrics().boundingRect(0, 0, 2000 - m.left() - m.right(), 2000, flags, this->text());
        hint = QSize(text.width() + 2 * margin() + m.left() + m.right(),
                     text.height() + 2 * margin() + m.top() + m.bottom())
                   .expandedTo(minimumSize());
    }
    return hint;
}

QSize TActionLabel::minimumSizeHint() const {
    return sizeHint();
}

bool TActionLabel::event(QEvent* event) {
    if (event->type() == QEvent::Polish)
        return QFrame::event(event); // not QLabel's: it would build the document
    return QLabel::event(event);
}

void TActionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QStyleOption option;
    option.initFrom(this);
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) |
                      (layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), text(), foregroundRole());
}

void TActionLabel::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event); // not QLabel's: it would build the document
}

void TActionLabel::contextMenuEvent(QContextMenuEvent* event) {
    event->ignore(); // a label without selectable text has no menu of its own
}

void TActionLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
        hint = QSize();
    QLabel::changeEvent(event);
}
