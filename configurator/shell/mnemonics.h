#pragma once
#include <string>
#include <vector>

// The access keys (Alt + letter) of one window's buttons and check boxes:
// each caption gets a letter no other caption of the window has, the first
// letter of a word where one is free, else any free letter or digit, else
// none. Letters are compared without regard to case.
//
// Answers, per caption, the position of its chosen character, or -1.
std::vector<int> choose_mnemonics(const std::vector<std::u32string>& captions);
