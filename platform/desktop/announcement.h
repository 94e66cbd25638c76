#pragma once

#include <QString>

class QWidget;

// Has a screen reader say text at once, wherever the focus is in the window of from: a code that came, a request
// that failed, a task that ended. Qt's AT-SPI bridge (6.4) drops QAccessible::Alert; what it does pass on is an
// object that becomes shown, and a screen reader speaks an object of the notification role as it appears. Each
// window keeps one such object, unseen, whose name is the last text announced.
void Announce(QWidget* from, const QString& text);
