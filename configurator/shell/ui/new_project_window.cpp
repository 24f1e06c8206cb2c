/*
 * Turns a typed name into a new project through a small fixed-size dialog. The OK button and
 * Return in the field share one handler, which closes the dialog as accepted only when
 * create_new_project reports success; any other result is shown as an error and the dialog stays
 * open with the text still there. The texts come from the language table in the shared state, so
 * Set_Lang can be run again after a language change.
 */
#include "configurator/shell/ui/new_project_window.h"

#include "configurator/shell/project_names.h"
#include "configurator/shell/ui/bottom_bar.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFNew_Project::TFNew_Project(AppState& state, Dialogs& dialogs, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("FNew_Project"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    apply_window_style(this);
    setFixedSize(331, 162);
    L_SW_Desc = make_title_area(this, QString::fromUtf8(AppState::SW_Code)).L_SW_Desc;

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 70);

    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 94, 297, 21);
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);

    QFrame* bar = make_bottom_bar(this);
    Btn_OK = make_bar_button(bar, "Btn_OK", 85);
    Btn_Cancel = make_bar_button(bar, "Btn_Cancel", 203);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because the captions are set through the control pointers made above.
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    using T = Txt;
    apply_captions(state_, {{this, T::NewConfCaption},
                            {L_SW_Desc, T::NewConfDescription},
                            {Label1, T::NewConfNameLabel},
                            {E_New_Proj, T::None, T::NewConfNameHint},
                            {Btn_OK, T::NewConfOk, T::NewConfOkHint},
                            {Btn_Cancel, T::NewConfCancel, T::NewConfCancelHint}});
}

void TFNew_Project::showEvent(QShowEvent* event)
{
    ConfiguratorWindow::showEvent(event);
    // Without this, a second showing would still hold the name typed the last time.
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick()
{
    // As typed: blanks are part of the name.
    const std::string name = E_New_Proj->text().toStdString();
    // The result doubles as the number of the text that tells the user what went wrong.
    const int message = create_new_project(state_, name);
    if (message != Project_Name_Ok) {
        QString text = qs(state_.text(message));
        // The rule is looked up by a second call with the same name. If that finds no broken rule
        // although creation refused the name, Name_Refused_Not_Created is used with an empty
        // detail.
        if (message == Project_Name_Refused) {
            // A second line names the rule, so the user knows what to change.
            const NameRefusal why = project_name_refusal(name).value_or(NameRefusal{Name_Refused_Not_Created, {}});
            text += QLatin1Char('\n') + qs(state_.text(why.entry)).replace(QStringLiteral("%1"), qs(why.detail));
        }
        dialogs_.error(this, text);
        return;
    }
    accept();
}
