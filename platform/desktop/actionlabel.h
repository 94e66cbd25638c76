#pragma once

class QLabel;

// Makes a label that acts on a click (a link drawn as a label, a code to copy) a button for the keyboard and for
// assistive technology: it takes the focus by Tab (not by a click) and shows it in the highlight colours, Enter and
// Space act on it, and a screen reader meets a button with a press action. The click itself stays with whoever handles
// the label's left-button release: a key or the press action reaches them as one.
void MakeActionLabel(QLabel* label);
