#pragma once
#include "configurator/lang/txt.h"
#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/configurator_window.h"

#include <QStringList>
#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
struct AppState;
class Dialogs;
class VersionChecker;
struct VersionAnswer;

// The software options: the interface language, internet use and the
// periodic version check, a version check on demand, and the two behaviours
// of the frame tables. OK stores the choices in the settings; the main window
// then saves them and arms or disarms its update timer. Cancel, Escape and
// the close box change no setting, and a language picked in this showing
// gives way again to the one the program had.
class TFSoftOptions final : public ConfiguratorWindow {
    Q_OBJECT
public:
    // `Change_Language` refreshes the texts of every window (the main window's
    // operation of that name).
    TFSoftOptions(AppState& state, Dialogs& dialogs, VersionChecker& checker, MakerSite site,
                  std::function<void(const std::string&)> Change_Language, QWidget* parent = nullptr);

    void Set_Lang() override;

    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Update_CheckBox();
    void LangClick(int slot);
    void Btn_NextClick(bool next);
    void Btn_Check_UpdateClick();
    void Btn_OKClick();
    // Cancel: the language of the showing's start comes back.
    void reject() override;

    int Show_Page = 1;
    QStringList SL_Languages;
    std::string Language_In_Use;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_language_tab(QWidget* tab);
    void build_connection_tab(QWidget* tab);
    void build_settings_tab(QWidget* tab);
    void show_page_label(int page, int pages);
    void show_check_result(const VersionAnswer& answer);
    QString tr_text(Txt entry) const;
    QString failure_text(const VersionAnswer& answer) const;

    AppState& state_;
    Dialogs& dialogs_;
    VersionChecker& checker_;
    MakerSite site_;
    std::function<void(const std::string&)> change_language_;

    QLabel* L_SW_Desc_ = nullptr;
    QTabWidget* PC_Options_ = nullptr;
    QWidget* TS_Language_ = nullptr;
    QLabel* L_Sel_Lang_ = nullptr;
    std::array<QLabel*, 6> I_L_{};
    std::array<QLabel*, 6> L_L_{};
    QLabel* L_Page_Lang_ = nullptr;
    QPushButton* Btn_Prev_ = nullptr;
    QPushButton* Btn_Next_ = nullptr;
    QCheckBox* CB_En_Con_ = nullptr;
    QCheckBox* CB_Update_ = nullptr;
    QPushButton* Btn_Check_Update_ = nullptr;
    QLabel* LL_Check_Update_ = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table_ = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size_ = nullptr;
    QPushButton* Btn_OK_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;

    bool page_built_ = false;
    // The language the texts were in when the window was shown.
    std::string language_at_show_;
    bool checking_ = false;
    // A check answered after the window was shown again belongs to an
    // earlier showing and is dropped.
    int showing_ = 0;
};
