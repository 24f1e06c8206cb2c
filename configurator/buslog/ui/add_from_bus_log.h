#pragma once

class FrameListWindow;
class QPushButton;
struct AppState;
class Dialogs;

// "Add from bus log…" in the receive list window: a button after Paste Row
// that opens the bus log window on the list as it stands and appends the
// ticked rows after the list's last row. The window's own check judges them
// on OK, as any typed row.
QPushButton* make_add_from_bus_log_button(FrameListWindow& window, AppState& state, Dialogs& dialogs);
void set_add_from_bus_log_texts(QPushButton* button, const AppState& state);

// What the button does; answers the number of rows appended.
int Add_From_Bus_Log(FrameListWindow& window, AppState& state, Dialogs& dialogs);
