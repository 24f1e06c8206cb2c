/*
 * Runs the two-page window that starts the CAN update tool: page 1 takes port, bit rate and pace,
 * page 2 what to write and read back. The controls themselves hold the user's choice; choice()
 * reads them afresh, and both the arguments and the command text derive from it. Port and pace are
 * also kept in an INI file, written on Next and on Update and read back when the lists are filled.
 * Listing ports, starting the tool and showing messages are handed in from outside, so the window
 * itself does none of these directly.
 */
#include "configurator/update/ui/boot_can_window.h"

#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"
#include "configurator/update/boot_can_command.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

// Creates the controls of both pages at once, then connects them, then fills in texts and stored
// choices. Set_Lang has to come after all controls exist, because it writes to nearly every one of
// them and measures the update button.
TFBootCAN::TFBootCAN(AppState& state, Dialogs& dialogs, PortLister ports, ToolStarter starter, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs), ports_(std::move(ports)),
      starter_(std::move(starter))
{
    // FormCreate
    setObjectName(QStringLiteral("FBootCAN"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    apply_window_style(this);
    // The designed 350 × 233, taller by the pace row of page 1.
    constexpr int kHeight = 233 + 30;
    setFixedSize(350, kHeight);

    P_Title = make_control<QWidget>(this, "P_Title", 0, 0);
    // make_control only moves a control when no width is given, so the size is set separately here
    // and below.
    P_Title->resize(350, 69);
    const TitleArea title = make_title_area(P_Title, QString::fromLatin1(AppState::SW_Code));
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    L_COM_List = make_control<QLabel>(this, "L_COM_List", 16, 75);
    CB_Com = make_control<QComboBox>(this, "CB_Com", 36, 97);
    CB_Com->setEditable(true); // a device path (a udev link, the simulator's pty) may be typed
    // Wide enough for a /dev/serial/by-id/… name; the whole name is the hint.
    CB_Com->resize(270, 22);
    connect(CB_Com, &QComboBox::editTextChanged, CB_Com, [this](const QString& text) { CB_Com->setToolTip(text); });
    Btn_COM_List = make_control<QPushButton>(this, "Btn_COM_List", 312, 94);
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Btn_COM_List->resize(28, 28);
    L_Baud = make_control<QLabel>(this, "L_Baud", 16, 136);
    CB_CAN_Search = make_control<QComboBox>(this, "CB_CAN_Search", 36, 158);
    CB_CAN_Search->resize(150, 22);
    L_Pace = make_control<QLabel>(this, "L_Pace", 16, 196);
    CB_Pace = make_control<QComboBox>(this, "CB_Pace", 96, 193);
    CB_Pace->setEditable(true); // a fixed gap in microseconds may be typed
    CB_Pace->resize(150, 22);

    // Page 2 uses the same area as page 1, so these coordinates overlap the ones above; show_page
    // keeps only one set visible.
    L_Options = make_control<QLabel>(this, "L_Options", 16, 75);
    CB_Firmware = make_control<QCheckBox>(this, "CB_Firmware", 36, 96);
    // Indented by 20 pixels under the write it depends on; follow_ticks enforces that dependence.
    CB_Read_Firm = make_control<QCheckBox>(this, "CB_Read_Firm", 56, 119);
    CB_Conf = make_control<QCheckBox>(this, "CB_Conf", 36, 142);
    CB_Read_Conf = make_control<QCheckBox>(this, "CB_Read_Conf", 56, 165);
    for (QCheckBox* box : {CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf}) {
        box->setChecked(true);
        box->resize(280, 20);
    }
    // Connected only after the boxes were ticked above: follow_ticks ends in fit_update_button,
    // which uses Btn_Update and Btn_Back, and those do not exist yet at that point.
    for (QCheckBox* box : {CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf})
        connect(box, &QCheckBox::toggled, this, [this] { follow_ticks(); });

    P_Button = make_control<QWidget>(this, "P_Button", 0, kHeight - 40);
    P_Button->resize(350, 40);
    Btn_Update = make_control<QPushButton>(P_Button, "Btn_Update", 16, 8);
    Btn_Update->resize(180, 25);
    Btn_Cancel = make_control<QPushButton>(P_Button, "Btn_Cancel", 180, 8);
    Btn_Cancel->resize(75, 25);
    Btn_Next = make_control<QPushButton>(P_Button, "Btn_Next", 264, 8);
    Btn_Next->resize(75, 25);
    // Same place as Btn_Next, and Btn_Update reaches under Btn_Cancel (16 + 180 = 196, past 180).
    // That works because the buttons of a pair belong to different pages.
    Btn_Back = make_control<QPushButton>(P_Button, "Btn_Back", 264, 8);
    Btn_Back->resize(75, 25);

    connect(Btn_COM_List, &QPushButton::clicked, this, &TFBootCAN::Btn_COM_ListClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootCAN::Btn_NextClick);
    connect(Btn_Back, &QPushButton::clicked, this, &TFBootCAN::Btn_BackClick);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootCAN::Btn_UpdateClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Lang();
    show_page(1);
}

// Sets every text in the current language and refills the two translated lists. The refill resets
// the bit rate to the search and the pace to the stored one; the port field is not touched.
void TFBootCAN::Set_Lang()
{
    using T = Txt;
    // Btn_Update is missing from this table because its caption depends on the ticks;
    // fit_update_button sets it at the end.
    apply_captions(state_, {{this, T::BootCanCaption},
                            {L_SW_Desc, T::BootCanDescription},
                            {Btn_COM_List, T::None, T::BootCanPortListHint},
                            {L_COM_List, T::BootCanPortLabel},
                            {L_Baud, T::BootCanBaudLabel},
                            {L_Pace, T::BootCanPaceLabel, T::BootCanPaceHint},
                            {CB_Pace, T::None, T::BootCanPaceHint},
                            {L_Options, T::BootCanOptionsLabel},
                            {CB_Firmware, T::BootCanFirmware},
                            {CB_Read_Firm, T::BootCanReadFirmware},
                            {CB_Conf, T::BootCanConfiguration},
                            {CB_Read_Conf, T::BootCanReadConfiguration},
                            {Btn_Cancel, T::BootCanCancel},
                            {Btn_Next, T::BootCanNext},
                            {Btn_Back, T::UpdBack}});
    // "Search Baudrate", then the rates 5000 to 1000000.
    CB_CAN_Search->clear();
    // Relies on the rate texts standing in one unbroken run in Txt, from the search entry to
    // 1000000. The position in this list is passed to the tool as the bit-rate index, so an entry
    // inserted or moved there would change which rate is asked for.
    for (int i = 0; i <= index_of(T::BootCanBaud1000000) - index_of(T::BootCanBaudSearch); ++i)
        CB_CAN_Search->addItem(qs(state_.text(txt_after(T::BootCanBaudSearch, i))));
    CB_CAN_Search->setCurrentIndex(0);
    CB_Pace->clear();
    CB_Pace->addItem(qs(state_.text(T::BootCanPaceStandard)));
    CB_Pace->addItem(qs(state_.text(T::BootCanPaceAdaptive)));
    CB_Pace->setCurrentIndex(1); // adaptive, until the user chooses (restore_choice)
    // Needs the two items to be in place, since it selects them by index.
    restore_choice();
    fit_update_button();
}

// Sets the caption of Btn_Update from the two write ticks and fits the button to it. It must run
// again whenever a write tick or the language changes.
void TFBootCAN::fit_update_button()
{
    // A translated caption may need more than the designed 180 pixels. Page
    // 2 has nothing beside the button, so it grows along the bottom panel;
    // past the panel's margin the caption is elided and the whole text becomes the hint.
    const int left = Btn_Update->x();
    // Room up to 8 pixels before Btn_Back: 264 - 8 - 16 = 240.
    const int widest = Btn_Back->x() - 8 - left;
    // The caption says what will be written.
    const bool fw = CB_Firmware->isChecked(), conf = CB_Conf->isChecked();
    const Txt what = fw && conf ? Txt::UpdWriteBoth
                     : fw       ? Txt::UpdWriteFirmware
                     : conf     ? Txt::UpdWriteConfiguration
                                : Txt::UpdNothingToWrite;
    const QString caption = qs(state_.text(what));
    Btn_Update->setText(caption);
    // Asked after setText, because the hint is computed from the current caption.
    const int needed = Btn_Update->sizeHint().width();
    // With 240 as the widest, a need of 150 gives 180, 210 gives 210 and 300 gives 240. The inner
    // min keeps the lower bound from passing the upper one, which std::clamp requires.
    Btn_Update->resize(std::clamp(needed, std::min(180, widest), widest), Btn_Update->height());
    if (needed <= widest) {
        // Removes the hint that a longer caption may have left behind.
        Btn_Update->setToolTip(QString());
        return;
    }
    // What the style adds around the text. If 300 are needed for a text of 270, the frame is 30
    // and the text is elided to 240 - 30 = 210.
    const int frame = needed - Btn_Update->fontMetrics().horizontalAdvance(caption);
    Btn_Update->setText(Btn_Update->fontMetrics().elidedText(caption, Qt::ElideRight, widest - frame));
    Btn_Update->setToolTip(caption);
}

// Rebuilds the port list and then selects the remembered port if it can still be used; otherwise
// the first listed port stays selected, or none when the list is empty. Text typed in the field is
// replaced as well.
void TFBootCAN::update_ComPort()
{
    CB_Com->clear();
    // An empty lister is allowed and gives an empty list; calling it would throw.
    if (ports_)
        for (const std::string& name : ports_()) CB_Com->addItem(qs(name));
    CB_Com->setCurrentIndex(CB_Com->count() > 0 ? 0 : -1);
    // The port used last, listed or typed.
    const QString last = QSettings(settings_path(), QSettings::IniFormat).value(QStringLiteral("port")).toString();
    if (last.isEmpty()) return;
    // A listed port while it is listed; a typed path (also behind "slcan:") while it exists.
    const int listed = CB_Com->findText(last);
    const QString slcan = QStringLiteral("slcan:");
    // "slcan:/dev/ttyACM0" is tested as "/dev/ttyACM0", but the field gets the whole text back,
    // prefix included.
    const QString path = last.startsWith(slcan, Qt::CaseInsensitive) ? last.mid(slcan.size()) : last;
    if (listed >= 0) CB_Com->setCurrentIndex(listed);
    else if (path.startsWith(QLatin1Char('/')) && QFileInfo::exists(path)) CB_Com->setEditText(last);
    CB_Com->setToolTip(CB_Com->currentText());
}

// The file lies in the workspace folder, so each workspace remembers its own port and pace.
QString TFBootCAN::settings_path() const
{
    return qs((state_.Path_Exe / "CAN_update.ini").string());
}

void TFBootCAN::remember_choice()
{
    QSettings settings(settings_path(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("port"), CB_Com->currentText().trimmed());
    // An invalid pace is not written, so the last good one stays in the file.
    if (const auto p = pace()) settings.setValue(QStringLiteral("pace"), qs(*p));
    settings.sync();
}

// Selects the two named paces by index, because their shown texts are translated, and puts a fixed
// gap in as typed text. A stored value that fits none of the three leaves the selection as it is.
void TFBootCAN::restore_choice()
{
    const QString pace = QSettings(settings_path(), QSettings::IniFormat).value(QStringLiteral("pace")).toString();
    if (is_standard_pace_word(pace.toStdString())) CB_Pace->setCurrentIndex(0); // also the former word
    else if (pace == QStringLiteral("adaptive")) CB_Pace->setCurrentIndex(1);
    else if (pace_microseconds(pace.toStdString())) CB_Pace->setEditText(pace);
}

void TFBootCAN::follow_ticks()
{
    // A read-back without its write would do nothing: it is off and unticked
    // meanwhile, and comes back as it was when its write is ticked again.
    const std::pair<QCheckBox*, std::pair<QCheckBox*, bool*>> pairs[] = {
        {CB_Firmware, {CB_Read_Firm, &read_firm_wanted_}}, {CB_Conf, {CB_Read_Conf, &read_conf_wanted_}}};
    for (const auto& [write, read] : pairs) {
        const auto& [box, wanted] = read;
        // The enabled state of the read-back box records which tick was handled last, so only a
        // pair whose write has changed goes on. Without this test, unticking CB_Firmware and then
        // CB_Conf would visit the first pair twice, and the second visit would overwrite the saved
        // tick with false.
        if (write->isChecked() == box->isEnabled()) continue;
        // setChecked would otherwise emit toggled and enter this method again while the box is
        // unticked but still enabled, and that inner call would save false as the wanted state.
        QSignalBlocker quiet(box);
        if (!write->isChecked()) {
            *wanted = box->isChecked();
            box->setChecked(false);
            box->setEnabled(false);
        } else {
            box->setEnabled(true);
            box->setChecked(*wanted);
        }
    }
    // Needed on every change, as the caption names what will be written.
    fit_update_button();
}

// Bit rate, pace and ticks keep their state between showings; only the port field and the page
// start afresh.
void TFBootCAN::showEvent(QShowEvent* event)
{
    // FormShow: every showing starts again on page 1 with a fresh port list.
    update_ComPort();
    show_page(1);
    ConfiguratorWindow::showEvent(event);
}

// Any number other than 1 shows page 2. The two panels are in neither list and stay visible on
// both pages.
void TFBootCAN::show_page(int page)
{
    const bool one = page == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{L_COM_List, CB_Com, Btn_COM_List, L_Baud, CB_CAN_Search,
                                                      L_Pace, CB_Pace, Btn_Cancel, Btn_Next})
        w->setVisible(one);
    for (QWidget* w : std::initializer_list<QWidget*>{L_Options, CB_Firmware, CB_Read_Firm, CB_Conf,
                                                      CB_Read_Conf, Btn_Update, Btn_Back})
        w->setVisible(!one);
}

bool TFBootCAN::page_two_shown() const
{
    // isHidden tells what show_page last set, even before the window itself is shown; isVisible
    // would be false until then.
    return !Btn_Update->isHidden();
}

void TFBootCAN::Btn_COM_ListClick()
{
    update_ComPort();
}

// Goes to page 2 only with a port and a readable pace, so the update button cannot be reached by
// way of an empty port or an invalid gap.
void TFBootCAN::Btn_NextClick()
{
    // Trimmed as in choice(), so a field of blanks counts as empty.
    if (CB_Com->currentText().trimmed().isEmpty()) {
        dialogs_.error(this, qs(state_.text(Txt::BootCanNoPort)));
        return;
    }
    if (!pace()) {
        dialogs_.error(this, qs(state_.text(Txt::BootCanPaceInvalid)));
        return;
    }
    remember_choice();
    show_page(2);
}

void TFBootCAN::Btn_BackClick()
{
    show_page(1);
}

// Reads the controls into the form the argument builder takes. A read-back is reported only
// together with its write, whatever its box says.
BootCanChoice TFBootCAN::choice() const
{
    BootCanChoice c;
    c.port = CB_Com->currentText().trimmed().toStdString();
    // currentIndex is -1 when nothing is selected; that becomes 0, the search.
    c.baud_index = std::max(0, CB_CAN_Search->currentIndex());
    c.firmware = CB_Firmware->isChecked();
    c.read_firmware = CB_Read_Firm->isChecked() && c.firmware;
    c.configuration = CB_Conf->isChecked();
    c.read_configuration = CB_Read_Conf->isChecked() && c.configuration;
    // The fallback matters only when this is called while the field holds an invalid gap, since
    // Btn_NextClick refuses to leave page 1 with one.
    c.pace = pace().value_or("adaptive");
    // The search tries the project's own rate first.
    if (c.baud_index == 0) c.try_first = project_bit_rate(state_.Proj_Path);
    return c;
}

// Gives the pace as the tool's word or as digits, and nothing when the typed text is no valid gap.
std::optional<std::string> TFBootCAN::pace() const
{
    // The two items by their place (their texts are translated); anything
    // typed is a fixed gap in microseconds.
    const QString text = CB_Pace->currentText().trimmed();
    const int i = CB_Pace->currentIndex();
    // In an editable box the index can still point at an item after other text was typed, so the
    // texts are compared too. With index 1 and "500" typed, the test fails and 500 is read as a
    // gap.
    if (i >= 0 && i < 2 && CB_Pace->itemText(i) == text) return i == 0 ? Pace_Standard_Word : "adaptive";
    const auto gap = pace_microseconds(text.toStdString());
    if (!gap) return std::nullopt;
    // Written anew from the number, so "0500" becomes "500".
    return std::to_string(*gap);
}

// Path_Exe goes along as the workspace, so the tool is told which folder this window works in.
QStringList TFBootCAN::arguments() const
{
    QStringList list;
    for (const std::string& item : boot_can_arguments(choice(), state_.Path_Master, state_.Proj_Path,
                                                      state_.Conf_Settings.language, state_.Path_Exe))
        list << qs(item);
    return list;
}

// Built from arguments(), so the text shown to the user follows the same rules as the list given
// to the tool.
QString TFBootCAN::command_text() const
{
    std::vector<std::string> items;
    for (const QString& a : arguments()) items.push_back(a.toStdString());
    return qs(boot_can_command_text(items));
}

// Checks the files, remembers the choice, runs the tool and reports how it ended. Each failure
// before the run ends with a message or a plain return, and the window stays as it was.
void TFBootCAN::Btn_UpdateClick()
{
    // The window stays open on page 2; the user closes it.
    const BootCanChoice c = choice();
    // A file to write that is not there: nothing starts, and the path is named.
    const auto missing = missing_update_files(c, state_.Path_Master, state_.Proj_Path);
    if (!missing.empty()) {
        // Only the first missing file is named, the firmware image before the configuration image.
        dialogs_.error(this, qs(state_.text(Txt::UpdMissingFile)).arg(qs(missing.front().string())));
        return;
    }
    remember_choice();
    // The tool is looked for in program_folder(), not in Path_Exe, which prepare_workspace sets to
    // the workspace and which may be another folder.
    const QString program = qs(boot_can_program(state_.program_folder()).string());
    // Without a starter nothing runs, but the choice has been remembered by then.
    if (!starter_) return;
    const ToolRunEnd end = starter_(program, arguments());
    // Nothing else would tell the user: the device would look updated.
    if (end.how == ToolRunEnd::How::FailedToStart) {
        dialogs_.error(this, qs(state_.text(Txt::UpdToolNotStarted)).arg(program));
        return;
    }
    tell_tool_end(end, command_text());
}

// Reports a run that did start. A timeout is told first, and the exit code is not looked at in
// that case.
void TFBootCAN::tell_tool_end(const ToolRunEnd& end, const QString& command)
{
    if (end.how == ToolRunEnd::How::TimedOut) {
        dialogs_.information(this, qs(state_.text(Txt::UpdStillRunning)));
        return;
    }
    // The reason text is put into the sentence: exit code 7 gives the text for a port that did not
    // open.
    const QString how = qs(state_.text(Txt::UpdToolEnded)).arg(qs(state_.text(tool_exit_reason(end.exit_code))));
    const QString question = how + QStringLiteral("\n\n") + qs(state_.text(Txt::UpdShowDetails));
    const bool good = end.exit_code == 0;
    if (good) {
        dialogs_.information(this, how);
        return;
    }
    // Only a failed run offers details: the command line and the bare exit number, which also
    // tells apart the codes that share the general error text.
    if (!dialogs_.question(this, question)) return;
    dialogs_.information(this, command + QStringLiteral("\n\n") +
                                   qs(state_.text(Txt::UpdExitStatus)).arg(end.exit_code));
}
