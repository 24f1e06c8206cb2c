#pragma once
#include <QString>

class QFontMetrics;

// The width at which long hints wrap: readable, and well inside a 1366-px screen.
inline constexpr int kHintWidth = 480;

// `text` broken at blanks so that no line is wider than `width` pixels in the
// hint font (a single word wider than that stands on a line of its own).
// Lines the text already has stay lines.
QString wrapped_hint(const QString& text, int width = kHintWidth);
QString wrapped_hint(const QString& text, const QFontMetrics& metrics, int width);
