#pragma once

#include <QString>

// Whether standard input and standard error are a terminal a password can be asked on.
bool CanPromptForPassword();
// Asks for a password on the terminal without echo (the prompt on standard error); the echo comes back also when
// the program is interrupted while it waits. Empty when nothing was typed or input ended.
QString PromptForPassword(const QString& prompt);
