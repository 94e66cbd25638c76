#pragma once

// Enter and Return press the push button that has the focus, in a dialog or not: a dialog would otherwise press
// its default button (save, say) for a focused "test" button, and a window that is no dialog would do nothing.
// Installed once.
void InstallEnterOnButtons();
