/*
 * Finds a widget by scanning every live widget for the handle property; handle 0, or a process
 * without a QApplication, finds nothing.
 */
#include "widgetlookup.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

QWidget* FindWidgetByHandle(MsgDlgHandle handle) {
    if (handle == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        const QVariant id = w->property(kMsgDlgHandleProperty);
        if (id.isValid() && id.toUInt() == handle)
            return w;
    }
    return nullptr;
}
