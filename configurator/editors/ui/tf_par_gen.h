#pragma once
#include "configurator/editors/par_gen.h"
#include "configurator/shell/ui/configurator_window.h"
#include "configurator/shell/ui/window_style.h"

#include <filesystem>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct AppState;
class Dialogs;

// Communication settings of the open project (ParGen.xml): four NMEA 2000
// values and three PROFIBUS slave values, in two groups that fold away.
class TFParGen : public ConfiguratorWindow {
    Q_OBJECT
public:
    TFParGen(AppState& state, Dialogs& dialogs, QWidget* parent = nullptr);

    void Set_Lang() override;
    // Reloads the file into the controls; runs at every showing.
    void FormShow();
    // Shows the first refused value and answers false, or answers true.
    bool Controllo_Dati();
    void Btn_OKClick();
    void Btn_CancelClick();

    // The controls' values as they would be stored.
    ParGenSettings current_settings() const;

    bool Is_Change = false;
    bool GB_NMEA2000_Visible = true;
    bool GB_PROFIBUS_Slave_Visible = true;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build_controls();
    void show_settings(const ParGenSettings& settings);
    void set_group_expanded(bool nmea_group, bool expanded);
    void RePosition_Objects_252();
    void On_Change();

    AppState& state_;
    Dialogs& dialogs_;
    TitleArea title_;
    QGroupBox* GB_NMEA2000 = nullptr;
    QGroupBox* GB_PROFIBUS_Slave = nullptr;
    QLabel *L_NMEA2000_Baud = nullptr, *L_NMEA2000_TO = nullptr, *L_NMEA2000_ID = nullptr;
    QLabel *L_PROFI_Slave_ID_Dev = nullptr, *L_PROFI_Slave_Baud = nullptr;
    QComboBox *CB_Baud_NMEA2000 = nullptr, *CB_Baud_PROFI_Slave = nullptr;
    QLineEdit *E_TO_NMEA2000 = nullptr, *E_ID_NMEA2000 = nullptr, *E_ID_DEV_PROFI_Slave = nullptr;
    QCheckBox *CB_En_Peer_NMEA2000 = nullptr, *CB_Module_PROFI_Slave = nullptr;
    QToolButton *Btn_NMEA2000_Collapse = nullptr, *Btn_NMEA2000_Expande = nullptr;
    QToolButton *Btn_PROFIBUS_Slave_Collapse = nullptr, *Btn_PROFIBUS_Slave_Expande = nullptr;
    QPushButton *Btn_OK = nullptr, *Btn_Cancel = nullptr;

    // Where the unreadable file met at the last showing is kept before OK replaces it.
    std::optional<std::filesystem::path> keep_as_;
};
