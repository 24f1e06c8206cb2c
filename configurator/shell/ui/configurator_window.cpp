/*
 * Refits captions, renews access keys and centres the dialog whenever the program shows it; show
 * events that come from the window system skip this.
 */
#include "configurator/shell/ui/configurator_window.h"

#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/text_fit.h"
#include "configurator/shell/ui/window_style.h"

#include <QShowEvent>

void ConfiguratorWindow::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        refit_captions(this);
        assign_mnemonics(this);
        centre_on_screen(this);
    }
    QDialog::showEvent(event);
}
