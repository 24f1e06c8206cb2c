#pragma once
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/configurator_window.h"

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a new project's name, creates its folders and opens it. Ends
// with OK only after the project was created.
class TFNew_Project : public ConfiguratorWindow {
    Q_OBJECT
public:
    TFNew_Project(AppState& state, Dialogs& dialogs, QWidget* parent = nullptr);

    void Set_Lang() override;
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    Dialogs& dialogs_;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* E_New_Proj = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
