#pragma once
#include <QString>
#include <QWidget>
#include <filesystem>

#include "configurator/shell/app_state.h"
#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/program_windows.h"
#include "configurator/shell/ui/standard_texts.h"

class Dialogs;
class VersionChecker;
class QAbstractButton;
class QCloseEvent;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

// The configurator's main window: the numbered steps, the open project, the
// periodic version check. Its creation runs the start-up of the workspace.
class TFOrchestoreFirmWare : public QWidget {
    Q_OBJECT
public:
    // `checker` may be null: then no version is ever checked.
    TFOrchestoreFirmWare(AppState& state, const std::filesystem::path& workspace, Dialogs& dialogs,
                         VersionChecker* checker = nullptr, QWidget* parent = nullptr);

    // The other windows, made after this one; the pointers stay owned by the caller.
    void set_windows(const ProgramWindows& windows) { windows_ = windows; }
    ProgramWindows& windows() { return windows_; }


    // The maker's pages: the home page behind L_Vantrel, the download page
    // behind LL_Update, and the address L_Vantrel shows.
    struct MakerLinks {
        QString home = QString::fromStdString(MakerSite{}.home_url());
        QString download = QString::fromStdString(MakerSite{}.download_url());
        QString shown = QString::fromStdString(MakerSite{}.display_address());

        static MakerLinks of(const MakerSite& site)
        {
            return {QString::fromStdString(site.home_url()), QString::fromStdString(site.download_url()),
                    QString::fromStdString(site.display_address())};
        }
    };
    void set_maker_links(const MakerLinks& links);

    void Set_Lang();
    void Change_Language();
    // The same after the user picked `language` (not yet in the settings).
    void Change_Language(const std::string& language);
    void Create_New_Project();
    void Open_Project();
    // Writes Orchestor.xml; a failure is shown with the system's words.
    bool Save_Setting();
    void Set_Files() { state_.Set_Files(); }
    // Arms the update timer when both internet switches are on, disarms it otherwise.
    void arm_update_timer();

    void Btn_Click(QAbstractButton* button);
    void Timer_UpdateTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    void show_project_labels();
    void show_modal(ConfiguratorWindow* window);

    AppState& state_;
    Dialogs& dialogs_;
    VersionChecker* checker_;
    ProgramWindows windows_;
    MakerLinks links_;
    QString settings_problem_; // shown once, after the window first appears
    StandardTexts standard_texts_{this};
    bool shown_once_ = false;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* LL_Update = nullptr;
    QToolButton* Btn_Info = nullptr;
    QToolButton* Btn_Opz = nullptr;
    QToolButton* Btn_Close = nullptr;
    QLabel* L_Begin = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* L_Step[8] = {};
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Prm_Gen = nullptr;
    QPushButton* Btn_Receive_Frames = nullptr;
    QPushButton* Btn_Transmit_Frames = nullptr;
    QPushButton* Btn_PROFIBUS_GSD = nullptr;
    QPushButton* Btn_CreateBin = nullptr;
    QPushButton* Btn_Data_Map = nullptr; // beside step 5: the data the GSD file describes
    QPushButton* Btn_Compile = nullptr;  // beside step 6: bank.bin written without an update
    QLabel* L_Vantrel = nullptr;
    QTimer* Timer_Update = nullptr;
};
