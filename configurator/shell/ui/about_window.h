#pragma once
#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/configurator_window.h"

#include <filesystem>

class QLabel;
class QPushButton;
class Dialogs;
struct AppState;

// The About box: product, software code, version and document code, and the
// way to the maker's home page. Its words follow the language; the codes and
// names do not.
class TFAbout final : public ConfiguratorWindow {
    Q_OBJECT
public:
    TFAbout(const AppState& state, Dialogs& dialogs, MakerSite site, QWidget* parent = nullptr);

    void Set_Lang() override;

    void FormShow();
    // The workspace in use, shown on a line of its own below the codes and
    // the address (the box grows by that line), and where the firmware image
    // goes in it.
    void set_workspace(const std::filesystem::path& workspace);
    // Image2 and Label4: the maker's home page in the browser.
    void open_home_page();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const AppState& state_;
    Dialogs& dialogs_;
    MakerSite site_;
    QLabel* Label1_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* Label6_ = nullptr;
    QLabel* Label8_ = nullptr;
    QLabel* Image2_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Label4_ = nullptr;
    QLabel* Label9_ = nullptr;
    QLabel* Label10_ = nullptr;
    QLabel* Label12_ = nullptr;
    QPushButton* LbButton1_ = nullptr;
    QLabel* L_Workspace_ = nullptr;
    QLabel* L_Firmware_ = nullptr;
    QString workspace_;
};
