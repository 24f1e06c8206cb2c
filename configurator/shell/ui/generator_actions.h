#pragma once

class QWidget;
class Dialogs;
struct AppState;

// Update Device, first half: compiles the open project and writes
// bin/bank.bin. Any failure is shown and answers false, so the device is
// never updated with an image older than the project.
bool Update_Device_Compile(QWidget* parent, AppState& state, Dialogs& dialogs);

// The Compile button: the same compile and write, then says where the image
// went and its SHA-256 (what the report and the device's read-back compare).
void Compile_Only(QWidget* parent, AppState& state, Dialogs& dialogs);

// The GSD button: reads the project, asks where to write (offering
// <project>.gsd in the project folder), asks before replacing a file, writes
// the GSD file and says where.
void Create_GSD(QWidget* parent, AppState& state, Dialogs& dialogs);
