#include "windowaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* windowFor(const QString& className, QObject* object) {
    // Asked once per class up the hierarchy: a plain widget is reached at "QWidget"; main windows, dialogs and
    // menus have interfaces of their own before that.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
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
