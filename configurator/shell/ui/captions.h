#pragma once
#include <initializer_list>

struct AppState;
class QWidget;

// One control's texts from the string table: its caption (a label's text or
// a button's text) and its hint. -1 leaves that text alone.
struct Caption {
    QWidget* control;
    int text;
    int hint;
};

// Fills the controls from the string table; labels are sized to their new text.
void apply_captions(const AppState& state, std::initializer_list<Caption> captions);
