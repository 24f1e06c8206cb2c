#pragma once
#include <initializer_list>

#include "configurator/lang/txt.h"

struct AppState;
class QString;
class QWidget;

// One control's texts from the string table: its caption (a window's title,
// a label's text, a button's or check box's text, a group box's title) and
// its hint. Txt::None leaves that text alone.
struct Caption {
    QWidget* control;
    Txt text = Txt::None;
    Txt hint = Txt::None;
};

// Fills the controls from the string table; labels are sized to their new text.
void apply_captions(const AppState& state, std::initializer_list<Caption> captions);

// Gives the buttons and check boxes of `window` (not those of windows inside
// it) access keys that do not clash, in the captions they now hold; runs
// again after every change of language.
void assign_mnemonics(QWidget* window);

// A caption as the user reads it: the access-key marks taken out.
QString caption_without_mnemonic(const QString& text);
