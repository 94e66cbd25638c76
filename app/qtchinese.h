#pragma once

// Loads Qt's own Chinese texts (the buttons of message boxes, the context menus of edits), so that they read
// like the rest of the program. Once per application; without the translations the English texts stay.
void LoadQtChineseTexts();
