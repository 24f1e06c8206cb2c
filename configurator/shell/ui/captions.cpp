#include "configurator/shell/ui/captions.h"

#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/text_fit.h"
#include "configurator/shell/ui/window_style.h"

#include <QAbstractButton>
#include <QGroupBox>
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
