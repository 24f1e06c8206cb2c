#include "configurator/shell/ui/configurator_window.h"
