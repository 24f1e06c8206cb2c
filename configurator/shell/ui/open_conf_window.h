#pragma once
#include <QString>
#include <string>
#include <vector>

#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/configurator_window.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

// Lists the project folders, and below them the projects opened lately that
// still exist; after OK the main window opens Name_Conf. A double click on
// either list opens its project at once.
class TFOpenConf : public ConfiguratorWindow {
    Q_OBJECT
public:
    explicit TFOpenConf(AppState& state, QWidget* parent = nullptr);

    void Set_Lang() override;

    std::vector<std::string> SL; // the project folders found at the last showing
    QString Name_Conf;           // the chosen name; empty when the list was empty

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ListBox1Click();
    void RecentClick();
    void lay_out();

    AppState& state_;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* L_Recent = nullptr;
    QListWidget* LB_Recent = nullptr;
    QFrame* bar_ = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
