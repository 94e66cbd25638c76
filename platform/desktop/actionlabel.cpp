#include "actionlabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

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
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text().trimmed();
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
