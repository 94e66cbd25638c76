#include "windowaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QWidget>

namespace {

QAccessibleInterface* windowFor(const QString& className, QObject* object) {
    // Asked once per class up the hierarchy: a plain widget is reached at "QWidget"; main windows, dialogs and
    // menus have interfaces of their own before that.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A plain frame holds controls together (the code strip): to AT-SPI Qt's "border" would read as a window.
    if (className == QLatin1String("QFrame") && !widget->isWindow()) {
        const QFrame::Shape shape = static_cast<QFrame*>(widget)->frameShape();
        const bool line = shape == QFrame::HLine || shape == QFrame::VLine;
        return new QAccessibleWidget(widget, line ? QAccessible::Separator : QAccessible::Grouping);
    }
    if (className != QLatin1String("QWidget"))
        return nullptr;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Tool:
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr; // a child widget, a tool tip, a pop-up: as Qt makes them
    }
}

} // namespace

void InstallWindowAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&windowFor);
        return true;
    }();
    Q_UNUSED(installed);
}
