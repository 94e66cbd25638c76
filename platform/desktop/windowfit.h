#pragma once

#include <QRect>
#include <QSize>

// Room left around a window's inside for what the window manager draws: side and bottom borders, title bar.
constexpr int kWindowFrameAllowance = 8;
constexpr int kWindowTitleAllowance = 32;

// The inside of a window of the wanted place within a screen's free area (room), its frame and title bar
// counted: no larger than the room (never below least) and moved in so that all of it shows. What cannot fit
// keeps its top left corner in sight, where the title bar is.
QRect FitWithin(const QRect& wanted, const QSize& least, const QRect& room);

// Every window and dialog, as it is shown, is fitted to the free area of its screen: a window sized for 100 %
// can be taller than a laptop screen at 150 %. Installed once.
void InstallWindowFit();
