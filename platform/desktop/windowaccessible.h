#pragma once

// Windows made of a plain QWidget (the login, wait and update windows) read as windows and dialogs to assistive
// technology. Qt gives a plain widget the role of a client area (a "filler" to AT-SPI), and a screen reader
// then announces no window when one opens. A plain frame inside a window reads as a grouping. Installed once,
// before such windows are made.
void InstallWindowAccessibility();
