/*
 * Fills each line word by word until the next word would pass the width, measured in the given
 * font or the tooltip's.
 */
#include "configurator/shell/ui/tooltip_text.h"

#include <QFontMetrics>
#include <QStringList>
#include <QToolTip>

QString wrapped_hint(const QString& text, int width)
{
    return wrapped_hint(text, QFontMetrics(QToolTip::font()), width);
}

QString wrapped_hint(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // Without the test for an empty line, an overlong word would leave a blank line before
            // it.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                out << line;
                line = word;
            } else {
                line = longer;
            }
        }
        // Runs for an empty paragraph too, which keeps blank lines.
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}
