/*
 * Runs the main window: it loads the workspace, sends button clicks to the dialogs and generator
 * steps, and looks for a newer version from time to time. The dialogs change the shared AppState,
 * and this window then refreshes its labels, saves the settings or arms the timer to match. The
 * constructor makes the controls before loading anything, since the later steps write to them.
 * set_windows has to supply the dialogs before the buttons can open them. Settings are saved when
 * the options are accepted and again on closing.
 */
#include "configurator/shell/ui/main_window.h"

#include "configurator/shell/project_list.h"
#include "configurator/shell/settings_file.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/open_conf_window.h"
#include "configurator/shell/ui/version_checker.h"
#include "configurator/shell/ui/window_style.h"
#include "configurator/shell/workspace.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// The first check comes one minute after the timer starts, later ones two hours (7200000 ms)
// apart.
constexpr int kFirstCheckMs = 60000;
constexpr int kLaterCheckMs = 7200000;
// Top of the lowest button row. The window height (332 + 152 = 484) and the dividing line (332 +
// 51 = 383) follow from it; the buttons end at 368, above that line.
constexpr int kCreateBinTop = 332;

QLabel* grey_bold_label(QWidget* parent, const char* name, int x, int y)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    label->move(x, y);
    return label;
}

QLabel* plain_label(QWidget* parent, const char* name, int x, int y)
{
    // Only the position is set here. The label is still empty, so its size is adjusted when it
    // gets its text.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    return label;
}

QPushButton* step_button(QWidget* parent, const char* name, int x, int y)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, 170, 36);
    return button;
}

QToolButton* picture_button(QWidget* parent, const char* name, int x, QStyle::StandardPixmap picture)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, 8, 50, 50);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    return button;
}

void set_label(QLabel* label, const std::string& text)
{
    // Nothing lays these labels out, so without adjustSize a longer text would be cut off at the
    // old width.
    label->setText(qs(text));
    label->adjustSize();
}

} // namespace

TFOrchestoreFirmWare::TFOrchestoreFirmWare(AppState& state, const std::filesystem::path& workspace,
                                           Dialogs& dialogs, VersionChecker* checker, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs), checker_(checker)
{
    setObjectName(QStringLiteral("FOrchestoreFirmWare"));
    // Must come first: arm_update_timer needs Timer_Update, and Set_Lang writes to the labels and
    // buttons.
    create_controls();

    const SettingsLoadResult loaded = start_workspace(state_, workspace);
    // The message is only kept here, as there is no visible window yet to show it on; showEvent
    // brings it up.
    if (loaded.status == SettingsLoadStatus::Damaged) settings_problem_ = qs(loaded.message);
    arm_update_timer();
    standard_texts_.use(state_.Conf_Settings.language);
    // With no project open an empty name is passed, in place of whatever projectname the settings
    // still hold.
    remember_project(state_.Conf_Settings, state_.project_open() ? state_.Conf_Settings.projectname : std::string());
    Set_Lang();
}

void TFOrchestoreFirmWare::create_controls()
{
    apply_window_style(this);
    // With CustomizeWindowHint only the listed parts of the title bar are asked for, so there are
    // no minimise and maximise buttons. The size is fixed because all controls sit at absolute
    // positions.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(694, kCreateBinTop + 152);

    const TitleArea title = make_title_area(this, QString::fromUtf8(AppState::SW_Code));
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    LL_Update = plain_label(this, "LL_Update", 208, 19);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt must not open the link by itself: only then does linkActivated fire and the address pass
    // through dialogs_, like all others here.
    LL_Update->setOpenExternalLinks(false);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, [this](const QString& link) { dialogs_.open_url(link); });

    Btn_Info = picture_button(this, "Btn_Info", 516, QStyle::SP_MessageBoxInformation);
    Btn_Opz = picture_button(this, "Btn_Opz", 574, QStyle::SP_FileDialogDetailedView);
    Btn_Close = picture_button(this, "Btn_Close", 632, QStyle::SP_DialogCloseButton);

    auto* shape2 = new QFrame(this);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setFrameShape(QFrame::Box);
    shape2->setGeometry(80, 70, 348, 36);

    L_Begin = grey_bold_label(this, "L_Begin", 16, 84);
    L_Name_Conf = plain_label(this, "L_Name_Conf", 87, 75);
    L_Name_Conf_L2 = plain_label(this, "L_Name_Conf_L2", 87, 88);
    // Rows are 44 pixels apart, so step 1 sits at y 128 and step 6 at 128 + 44 * 5 = 348. Labels 7
    // and 8 are made but hidden; they still get their texts in Set_Lang.
    for (int n = 1; n <= 8; ++n) {
        const QByteArray name = "L_Step_" + QByteArray::number(n);
        L_Step[n - 1] = grey_bold_label(this, name.constData(), 16, 128 + 44 * (n - 1));
        L_Step[n - 1]->setVisible(n <= 6);
    }

    Btn_New = step_button(this, "Btn_New", 80, 112);
    Btn_Open = step_button(this, "Btn_Open", 258, 112);
    Btn_Prm_Gen = step_button(this, "Btn_Prm_Gen", 80, 156);
    Btn_Receive_Frames = step_button(this, "Btn_Receive_Frames", 80, 200);
    Btn_Transmit_Frames = step_button(this, "Btn_Transmit_Frames", 80, 244);
    Btn_PROFIBUS_GSD = step_button(this, "Btn_PROFIBUS_GSD", 80, 288);
    Btn_CreateBin = step_button(this, "Btn_CreateBin", 80, kCreateBinTop);
    Btn_Data_Map = step_button(this, "Btn_Data_Map", 258, 288);
    Btn_Compile = step_button(this, "Btn_Compile", 258, kCreateBinTop);

    auto* shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setFrameShape(QFrame::HLine);
    shape1->setGeometry(10, kCreateBinTop + 51, 674, 1);

    // Takes its height from the label of step 6, so L_Step must be filled before this line.
    L_Vantrel = grey_bold_label(this, "L_Vantrel", 565, L_Step[5]->y());
    L_Vantrel->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so eventFilter picks the mouse release out of its events.
    L_Vantrel->installEventFilter(this);
    set_label(L_Vantrel, links_.shown.toStdString());

    // All twelve buttons share one handler, which tells them apart by pointer. A button added to
    // the window needs an entry here and a branch in Btn_Click.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             Btn_Info, Btn_Opz, Btn_Close, Btn_New, Btn_Open, Btn_Prm_Gen, Btn_Receive_Frames,
             Btn_Transmit_Frames, Btn_PROFIBUS_GSD, Btn_CreateBin, Btn_Data_Map, Btn_Compile})
        connect(button, &QAbstractButton::clicked, this, [this, button] { Btn_Click(button); });

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    // The timer is only prepared here; arm_update_timer starts it once the settings are known.
    Timer_Update->setInterval(kFirstCheckMs);
    connect(Timer_Update, &QTimer::timeout, this, &TFOrchestoreFirmWare::Timer_UpdateTimer);
}

// Only the visible label has to be refreshed. The home and download addresses are read from links_
// at the moment they are used.
void TFOrchestoreFirmWare::set_maker_links(const MakerLinks& links)
{
    links_ = links;
    L_Vantrel->setText(links_.shown);
    L_Vantrel->adjustSize();
}

void TFOrchestoreFirmWare::Set_Lang()
{
    using T = Txt;
    setWindowTitle(qs(state_.text(T::MainWindowTitle)));
    apply_captions(state_, {{L_SW_Desc, T::MainWindowSubtitle},
                            {L_Begin, T::Begin},
                            {Btn_Info, T::None, T::InformationHint},
                            {Btn_Opz, T::None, T::OptionsHint},
                            {Btn_Close, T::None, T::CloseConfiguratorHint},
                            {Btn_New, T::NewConfiguration, T::NewConfigurationHint},
                            {Btn_Open, T::OpenConfiguration, T::OpenConfigurationHint},
                            {Btn_Prm_Gen, T::SetCommunication, T::SetCommunicationHint},
                            {Btn_Receive_Frames, T::ReceiveFrames, T::ReceiveFramesHint},
                            {Btn_Transmit_Frames, T::TransmitFrames, T::TransmitFramesHint},
                            {Btn_PROFIBUS_GSD, T::ProfibusGsd, T::ProfibusGsdHint},
                            {Btn_CreateBin, T::UpdateDevice, T::UpdateDeviceHint},
                            {Btn_Data_Map, T::DataMap, T::DataMapHint},
                            {Btn_Compile, T::Compile, T::CompileHint}});
    // The step texts are reached by offset 0 to 7 from Step1, so their entries in the table have
    // to stay together and in order.
    for (int n = 0; n < 8; ++n) apply_captions(state_, {{L_Step[n], txt_after(T::Step1, n)}});
    // The project labels are not in the list above because their texts depend on whether a project
    // is open.
    show_project_labels();
}

void TFOrchestoreFirmWare::show_project_labels()
{
    if (state_.project_open()) {
        set_label(L_Name_Conf, state_.text(Txt::OpenedConfiguration));
        set_label(L_Name_Conf_L2, state_.Conf_Settings.projectname);
    } else {
        set_label(L_Name_Conf, state_.text(Txt::NoConfigurationOpened));
        set_label(L_Name_Conf_L2, state_.text(Txt::UseStep1ToOpenOrCreate));
    }
}

// Goes back to the language held in the settings, whatever language was applied since.
void TFOrchestoreFirmWare::Change_Language()
{
    Change_Language(state_.Conf_Settings.language);
}

// Applies a language to the main window and all dialogs at once, without storing it in
// Conf_Settings. Access keys come after Set_Lang, because the new captions replace the marked
// ones.
void TFOrchestoreFirmWare::Change_Language(const std::string& language)
{
    standard_texts_.use(language);
    Set_Lang();
    assign_mnemonics(this);
    for (ConfiguratorWindow* window :
         {windows_.FNew_Project, windows_.FOpenConf, windows_.FAbout, windows_.FParGen,
          windows_.FReceive_NMEA2000_Frame, windows_.FTransmit_NMEA2000_Frame, windows_.FSoftOptions,
          windows_.FBootCAN, windows_.FDataMap}) {
        // Empty entries are skipped, so the language can change even when some dialogs were not
        // supplied.
        if (!window) continue;
        window->Set_Lang();
        // A window on screen (the options) gets its keys at once; the others at their next showing.
        if (window->isVisible()) assign_mnemonics(window);
    }
}

void TFOrchestoreFirmWare::show_modal(ConfiguratorWindow* window)
{
    if (window) window->exec();
}

// The order of the branches matters. New, Open, Close, Info and Options work without a project;
// the project_open test then stops every button below it with one message. A button that needs an
// open project belongs after that test.
void TFOrchestoreFirmWare::Btn_Click(QAbstractButton* button)
{
    if (button == Btn_New) {
        Create_New_Project();
    } else if (button == Btn_Open) {
        Open_Project();
    } else if (button == Btn_Close) {
        close();
    } else if (button == Btn_Info) {
        show_modal(windows_.FAbout);
    } else if (button == Btn_Opz) {
        // Only accepted options are saved. The timer is looked at again because the update check
        // may just have been turned on or off.
        if (windows_.FSoftOptions && windows_.FSoftOptions->exec() == QDialog::Accepted) {
            Save_Setting();
            arm_update_timer();
        }
    } else if (!state_.project_open()) {
        dialogs_.error(this, qs(state_.text(Txt::ProjectNotValid)));
    } else if (button == Btn_Prm_Gen) {
        show_modal(windows_.FParGen);
    } else if (button == Btn_Receive_Frames) {
        show_modal(windows_.FReceive_NMEA2000_Frame);
    } else if (button == Btn_Transmit_Frames) {
        show_modal(windows_.FTransmit_NMEA2000_Frame);
    } else if (button == Btn_PROFIBUS_GSD) {
        if (windows_.Create_GSD) windows_.Create_GSD();
    } else if (button == Btn_Data_Map) {
        show_modal(windows_.FDataMap);
    } else if (button == Btn_CreateBin) {
        if (windows_.Update_Device) windows_.Update_Device();
    } else if (button == Btn_Compile) {
        if (windows_.Compile) windows_.Compile();
    }
}

void TFOrchestoreFirmWare::Create_New_Project()
{
    // The name is read from Conf_Settings after the dialog returns, so the dialog must have stored
    // it there before it accepts.
    if (windows_.FNew_Project && windows_.FNew_Project->exec() == QDialog::Accepted) {
        remember_project(state_.Conf_Settings, state_.Conf_Settings.projectname);
        show_project_labels();
    }
}

void TFOrchestoreFirmWare::Open_Project()
{
    // windows_ holds the base type; the cast gives access to Name_Conf and SL. It yields null for
    // a missing window, and the click then does nothing.
    auto* open = qobject_cast<TFOpenConf*>(windows_.FOpenConf);
    if (!open || open->exec() != QDialog::Accepted) return;
    // The listed folder's own bytes, so a name that is not UTF-8 still opens its folder.
    std::string name = open->Name_Conf.toStdString();
    // Both sides are compared as QString, the form the user picked from. If no entry matches, the
    // UTF-8 form of the name is used.
    for (const std::string& entry : open->SL)
        if (qs(entry) == open->Name_Conf) {
            name = entry;
            break;
        }
    open_chosen_project(state_, name);
    // Opening may leave no project open. Then nothing is remembered, but the labels are still
    // refreshed to show that state.
    if (state_.project_open()) remember_project(state_.Conf_Settings, state_.Conf_Settings.projectname);
    show_project_labels();
}

bool TFOrchestoreFirmWare::Save_Setting()
{
    std::string error;
    const std::filesystem::path file = settings_file_of(state_);
    // The leading :: is needed: inside the class the plain name means this method, which hides the
    // free function that writes the file.
    if (::Save_Setting(file, state_.Conf_Settings, error)) return true;
    dialogs_.error(this, qs(state_.text(Txt::SettingsNotSaved))
                             .replace(QStringLiteral("%1"), QString::fromStdString(file.string()))
                             .replace(QStringLiteral("%2"), qs(error)));
    return false;
}

// Brings the timer in line with the settings and can be called at any time. A running timer is
// left alone, since start() would begin its wait afresh and each visit to the options would put
// the check off.
void TFOrchestoreFirmWare::arm_update_timer()
{
    if (!update_check_wanted(state_.Conf_Settings)) {
        Timer_Update->stop();
    } else if (!Timer_Update->isActive()) {
        Timer_Update->start();
    }
}

void TFOrchestoreFirmWare::Timer_UpdateTimer()
{
    // Stopped until the answer is in, so that the next wait is counted from the answer and not
    // from the request.
    Timer_Update->stop();
    // The checker may answer long after the call, so the QPointer is tested before anything
    // touches the window through this.
    auto rearm = [self = QPointer<TFOrchestoreFirmWare>(this), this](bool newer) {
        if (!self) return; // the answer came after the window was gone
        if (newer) {
            // The label shows rich text, so the address and the caption are escaped to keep
            // characters such as "&" or "<" from being read as markup.
            LL_Update->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                   .arg(links_.download.toHtmlEscaped(),
                                        qs(state_.text(Txt::NewVersionAvailable)).toHtmlEscaped()));
            LL_Update->adjustSize();
        }
        // An answer without a newer version also takes away a link shown by an earlier check.
        LL_Update->setVisible(newer);
        Timer_Update->setInterval(kLaterCheckMs);
        // The options may have turned the check off while it ran.
        arm_update_timer();
    };
    // Without a checker the round ends at once as "nothing newer", and the timer goes on at the
    // longer interval.
    if (checker_) checker_->Check_Version(rearm);
    else rearm(false);
}

void TFOrchestoreFirmWare::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The rest is for the first showing only, so the main window later stays where the user put
    // it.
    if (shown_once_) return;
    shown_once_ = true;
    centre_on_screen(this);
    assign_mnemonics(this);
    // The zero timer puts the box off until the event loop runs again. Opened here directly, it
    // would block inside the show event, before the window is fully on screen.
    if (!settings_problem_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            dialogs_.error(this, qs(state_.text(Txt::SettingsDamaged)) + QStringLiteral("\n\n") + settings_problem_);
        });
}

void TFOrchestoreFirmWare::closeEvent(QCloseEvent* event)
{
    // The settings are saved on the way out; if that fails the user has been
    // told, and the program still closes rather than trapping them.
    Save_Setting();
    event->accept();
}

bool TFOrchestoreFirmWare::eventFilter(QObject* watched, QEvent* event)
{
    // Only a released left button counts as a click. Returning true keeps that event from the
    // label; everything else takes the normal way.
    if (watched == L_Vantrel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        dialogs_.open_url(links_.home);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
