#pragma once

// The windows that live for the whole run, created as the program entry creates them: the main window, which
// shows the login window at once and builds itself, the wait window and the specified-number dialog once the
// login window's form has been painted (Tfmkelomain::EnsureBuilt).
void CreateClientWindows();
void FreeClientWindows();
