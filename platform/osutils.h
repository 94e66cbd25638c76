#pragma once

#include <QString>

// The common helpers that reach the operating system, through the platform services in use.

// A message box without owner, always on top; kinds 1-3 information, warning, error; 4 question with
// OK/Cancel, OK the default; kAskCautious the same with Cancel the default, for a question whose OK loses
// something. Returns the button for a question (kIdOk, kIdCancel), else 0; any other kind shows nothing.
int ShowMessageBox(const QString& text, const QString& caption, int kind);
// The caption of the program's notices and questions, "提示" in the language shown.
QString NoticeCaption();

// Opens the address in the user's browser. When that fails (no browser), a message says so and shows the
// address, to be copied into a browser by hand.
void OpenUrl(const QString& url);

// The file version as "major.minor.release.build"; "1.0.0.0" when the file has none.
QString FileVersionText(const QString& path);
