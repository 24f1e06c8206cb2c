#pragma once
#include <memory>

#include "configurator/datamap/project_map.h"
#include "configurator/shell/ui/configurator_window.h"
#include "configurator/shell/ui/window_style.h"

class DataMapView;
class Dialogs;
class QLabel;
class QPushButton;
struct AppState;

// The PROFIBUS data map of the open project: the input data (receive list)
// and the output data (transmit list) as the PLC sees them, with the GSD
// modules and the 244-byte limit. Each showing compiles the project afresh.
class TFDataMap : public ConfiguratorWindow {
    Q_OBJECT
public:
    TFDataMap(AppState& state, Dialogs& dialogs, QWidget* parent);
    ~TFDataMap() override;

    void Set_Lang() override;
    void FormShow();
    // Asks where to write the commissioning report and writes it with its CSV.
    void Btn_ReportClick();

    // The map on show; empty when the project does not compile.
    const DataMap& map() const { return shown_.map; }
    DataMapView& input_view() { return *input_; }
    DataMapView& output_view() { return *output_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    Dialogs& dialogs_;
    TitleArea title_;
    ProjectMap shown_;
    QLabel* L_Pgn_Status = nullptr;
    QLabel* L_Input = nullptr;
    QLabel* L_Output = nullptr;
    DataMapView* input_ = nullptr;
    DataMapView* output_ = nullptr;
    QPushButton* Btn_Report = nullptr;
    QPushButton* Btn_Close = nullptr;
};
