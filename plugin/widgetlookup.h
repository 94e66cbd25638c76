#pragma once

#include "msgdlgabi.h"

class QWidget;

// The widget that the client gave this handle (see msgdlgabi.h); nullptr for 0 or a widget that is gone.
QWidget* FindWidgetByHandle(MsgDlgHandle handle);
