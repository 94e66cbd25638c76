#pragma once

// The windows that live for the whole run, created in the order of the program entry: the main window (its
// creation starts the host probe and shows the login window), then the wait window and the specified-number
// dialog.
void CreateClientWindows();
void FreeClientWindows();
