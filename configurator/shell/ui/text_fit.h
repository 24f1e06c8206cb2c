#pragma once

class QWidget;

// A caption that fits its control in the current language and font. Every
// caption set from the string table passes through here (apply_captions).
//
// - A label grows to its text. When it would run under its buddy field on
//   the same row, the field gives up room at its left edge (keeping its
//   right edge) while it stays wide enough to type in.
// - A button or check box grows to its text, up to its right-hand neighbour
//   on the same row or the edge of its parent.
// - Where the room ends, the text is elided and the whole text becomes the
//   hint, in front of the control's own hint.
// Each fit starts again from the control's designed place, so going back to
// a shorter language gives back the designed layout.
void fit_caption(QWidget* control);

// Fits again every caption of `window` fitted before, once its layouts have
// given the controls their real room: a window whose panels are sized by a
// layout knows their widths only when it is about to be shown.
void refit_captions(QWidget* window);
