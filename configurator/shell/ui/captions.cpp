/*
 * Puts string-table texts into controls and gives buttons their access keys. apply_captions
 * replaces the whole caption, including a mark set earlier, so assign_mnemonics has to run after
 * it. That function strips the marks, lets choose_mnemonics pick a position for each caption and
 * writes the captions back.
 */
#include "configurator/shell/ui/captions.h"

#include "configurator/shell/app_state.h"
#include "configurator/shell/mnemonics.h"
#include "configurator/shell/ui/text_fit.h"
#include "configurator/shell/ui/window_style.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>

void apply_captions(const AppState& state, std::initializer_list<Caption> captions)
{
    for (const Caption& c : captions) {
        if (c.text != Txt::None) {
            const QString text = qs(state.text(c.text));
            if (c.control->isWindow()) {
                c.control->setWindowTitle(text);
            } else if (auto* label = qobject_cast<QLabel*>(c.control)) {
                label->setText(text);
                label->adjustSize();
            } else if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
                button->setText(text);
            } else if (auto* group = qobject_cast<QGroupBox*>(c.control)) {
                group->setTitle(text);
            }
        }
        if (c.hint != Txt::None) c.control->setToolTip(qs(state.text(c.hint)));
        if (c.text != Txt::None) fit_caption(c.control);
    }
}

QString caption_without_mnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the mark and keeps the character after it: "&Open" gives "Open" and "A && B" gives
        // "A & B". A lone "&" at the very end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

void assign_mnemonics(QWidget* window)
{
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const bool captioned = qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
        // findChildren also descends into child dialogs, so the window() test keeps their buttons
        // from competing for this window's keys.
        if (captioned && b->window() == window && !b->text().isEmpty()) buttons.push_back(b);
    }
    std::vector<std::u32string> captions;
    // In UTF-32 one index is one code point, even where a QString needs two units.
    for (QAbstractButton* b : buttons) captions.push_back(caption_without_mnemonic(b->text()).toStdU32String());
    const std::vector<int> chosen = choose_mnemonics(captions);
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        QString marked;
        int at = 0; // position in code points, as chosen
        for (const char32_t c : captions[k]) {
            // A chosen value that matches no position, such as a negative one, leaves the caption
            // unmarked.
            if (at == chosen[k]) marked += QLatin1Char('&');
            const QString one = QString::fromStdU32String(std::u32string(1, c));
            // A literal ampersand is doubled again, or Qt would take it for a mark.
            marked += one == QStringLiteral("&") ? QStringLiteral("&&") : one;
            ++at;
        }
        if (buttons[k]->text() != marked) buttons[k]->setText(marked);
    }
}
