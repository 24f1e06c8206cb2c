#include "configurator/shell/ui/captions.h"

#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/window_style.h"

#include <QAbstractButton>
#include <QLabel>

void apply_captions(const AppState& state, std::initializer_list<Caption> captions)
{
    for (const Caption& c : captions) {
        if (c.text >= 0) {
            if (auto* label = qobject_cast<QLabel*>(c.control)) {
                label->setText(qs(state.text(c.text)));
                label->adjustSize();
            } else if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
                button->setText(qs(state.text(c.text)));
            }
        }
        if (c.hint >= 0) c.control->setToolTip(qs(state.text(c.hint)));
    }
}
