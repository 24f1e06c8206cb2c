#pragma once

class QFrame;
class QPushButton;
class QWidget;

// The strip along the bottom of a dialog that holds its OK and Cancel buttons.
inline constexpr int kBottomBarHeight = 40;

QFrame* make_bottom_bar(QWidget* window);
// Keeps the strip along the bottom edge, full width, after a resize.
void place_bottom_bar(QFrame* bar, const QWidget* window);
// A 110 x 28 button at (x, 6) in the strip; no default-button behaviour, so
// Enter in an edit box does only what the window decides.
QPushButton* make_bar_button(QFrame* bar, const char* name, int x);
