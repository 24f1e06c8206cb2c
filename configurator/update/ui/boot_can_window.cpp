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
#include <QStyle>

#include <algorithm>

TFBootCAN::TFBootCAN(AppState& state, Dialogs& dialogs, PortLister ports, ToolStarter starter, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs), ports_(std::move(ports)),
      starter_(std::move(starter))
{
    // FormCreate
    setObjectName(QStringLiteral("FBootCAN"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    apply_window_style(this);
    // The described 350 × 233, taller by the pace row of page 1.
    constexpr int kHeight = 233 + 30;
    setFixedSize(350, kHeight);

    P_Title = make_control<QWidget>(this, "P_Title", 0, 0);
    P_Title->resize(350, 69);
    const TitleArea title = make_title_area(P_Title, QString::fromLatin1(AppState::SW_Code));
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    L_COM_List = make_control<QLabel>(this, "L_COM_List", 16, 75);
    CB_Com = make_control<QComboBox>(this, "CB_Com", 36, 97);
    CB_Com->setEditable(true); // a device path (a udev link, the simulator's pty) may be typed
    CB_Com->resize(150, 22);
    Btn_COM_List = make_control<QPushButton>(this, "Btn_COM_List", 191, 94);
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Btn_COM_List->resize(28, 28);
    L_Baud = make_control<QLabel>(this, "L_Baud", 16, 136);
    CB_CAN_Search = make_control<QComboBox>(this, "CB_CAN_Search", 36, 158);
    CB_CAN_Search->resize(150, 22);
    L_Pace = make_control<QLabel>(this, "L_Pace", 16, 196);
    CB_Pace = make_control<QComboBox>(this, "CB_Pace", 96, 193);
    CB_Pace->setEditable(true); // a fixed gap in microseconds may be typed
    CB_Pace->resize(150, 22);

    L_Options = make_control<QLabel>(this, "L_Options", 16, 75);
    CB_Firmware = make_control<QCheckBox>(this, "CB_Firmware", 36, 96);
    CB_Read_Firm = make_control<QCheckBox>(this, "CB_Read_Firm", 56, 119);
    CB_Conf = make_control<QCheckBox>(this, "CB_Conf", 36, 142);
    CB_Read_Conf = make_control<QCheckBox>(this, "CB_Read_Conf", 56, 165);
    for (QCheckBox* box : {CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf}) {
        box->setChecked(true);
        box->resize(280, 20);
    }

    P_Button = make_control<QWidget>(this, "P_Button", 0, kHeight - 40);
    P_Button->resize(350, 40);
    Btn_Update = make_control<QPushButton>(P_Button, "Btn_Update", 16, 8);
    Btn_Update->resize(180, 25);
    Btn_Cancel = make_control<QPushButton>(P_Button, "Btn_Cancel", 180, 8);
    Btn_Cancel->resize(75, 25);
    Btn_Next = make_control<QPushButton>(P_Button, "Btn_Next", 264, 8);
    Btn_Next->resize(75, 25);

    connect(Btn_COM_List, &QPushButton::clicked, this, &TFBootCAN::Btn_COM_ListClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootCAN::Btn_NextClick);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootCAN::Btn_UpdateClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Lang();
    show_page(1);
}

void TFBootCAN::Set_Lang()
{
    using T = Txt;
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
                            {Btn_Next, T::BootCanNext}});
    // "Search Baudrate", then the rates 5000 to 1000000.
    CB_CAN_Search->clear();
    for (int i = 0; i <= index_of(T::BootCanBaud1000000) - index_of(T::BootCanBaudSearch); ++i)
        CB_CAN_Search->addItem(qs(state_.text(txt_after(T::BootCanBaudSearch, i))));
    CB_CAN_Search->setCurrentIndex(0);
    CB_Pace->clear();
    CB_Pace->addItem(qs(state_.text(T::BootCanPaceDescribed)));
    CB_Pace->addItem(qs(state_.text(T::BootCanPaceAdaptive)));
    CB_Pace->setCurrentIndex(0);
    fit_update_button();
}

void TFBootCAN::fit_update_button()
{
    // A translated caption may need more than the described 180 pixels. Page
    // 2 has nothing beside the button, so it grows along the bottom panel;
    // past the panel's margin the caption is elided and the whole text becomes the hint.
    const int left = Btn_Update->x();
    const int widest = P_Button->width() - 2 * left;
    const QString caption = qs(state_.text(Txt::BootCanUpdate));
    Btn_Update->setText(caption);
    const int needed = Btn_Update->sizeHint().width();
    Btn_Update->resize(std::clamp(needed, 180, widest), Btn_Update->height());
    if (needed <= widest) {
        Btn_Update->setToolTip(QString());
        return;
    }
    const int frame = needed - Btn_Update->fontMetrics().horizontalAdvance(caption);
    Btn_Update->setText(Btn_Update->fontMetrics().elidedText(caption, Qt::ElideRight, widest - frame));
    Btn_Update->setToolTip(caption);
}

void TFBootCAN::update_ComPort()
{
    CB_Com->clear();
    if (ports_)
        for (const std::string& name : ports_()) CB_Com->addItem(qs(name));
    CB_Com->setCurrentIndex(CB_Com->count() > 0 ? 0 : -1);
}

void TFBootCAN::showEvent(QShowEvent* event)
{
    // FormShow: every showing starts again on page 1 with a fresh port list.
    update_ComPort();
    show_page(1);
    ConfiguratorWindow::showEvent(event);
}

void TFBootCAN::show_page(int page)
{
    const bool one = page == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{L_COM_List, CB_Com, Btn_COM_List, L_Baud, CB_CAN_Search,
                                                      L_Pace, CB_Pace, Btn_Cancel, Btn_Next})
        w->setVisible(one);
    for (QWidget* w : std::initializer_list<QWidget*>{L_Options, CB_Firmware, CB_Read_Firm, CB_Conf,
                                                      CB_Read_Conf, Btn_Update})
        w->setVisible(!one);
}

bool TFBootCAN::page_two_shown() const
{
    return !Btn_Update->isHidden();
}

void TFBootCAN::Btn_COM_ListClick()
{
    update_ComPort();
}

void TFBootCAN::Btn_NextClick()
{
    if (CB_Com->currentText().trimmed().isEmpty()) {
        dialogs_.error(this, qs(state_.text(Txt::BootCanNoPort)));
        return;
    }
    if (!pace()) {
        dialogs_.error(this, qs(state_.text(Txt::BootCanPaceInvalid)));
        return;
    }
    show_page(2);
}

BootCanChoice TFBootCAN::choice() const
{
    BootCanChoice c;
    c.port = CB_Com->currentText().trimmed().toStdString();
    c.baud_index = std::max(0, CB_CAN_Search->currentIndex());
    c.firmware = CB_Firmware->isChecked();
    c.read_firmware = CB_Read_Firm->isChecked();
    c.configuration = CB_Conf->isChecked();
    c.read_configuration = CB_Read_Conf->isChecked();
    c.pace = pace().value_or("described");
    return c;
}

std::optional<std::string> TFBootCAN::pace() const
{
    // The two items by their place (their texts are translated); anything
    // typed is a fixed gap in microseconds.
    const QString text = CB_Pace->currentText().trimmed();
    const int i = CB_Pace->currentIndex();
    if (i >= 0 && i < 2 && CB_Pace->itemText(i) == text) return i == 0 ? "described" : "adaptive";
    const auto gap = pace_microseconds(text.toStdString());
    if (!gap) return std::nullopt;
    return std::to_string(*gap);
}

QStringList TFBootCAN::arguments() const
{
    QStringList list;
    for (const std::string& item : boot_can_arguments(choice(), state_.Path_Master, state_.Proj_Path))
        list << qs(item);
    return list;
}

QString TFBootCAN::command_text() const
{
    std::vector<std::string> items;
    for (const QString& a : arguments()) items.push_back(a.toStdString());
    return qs(boot_can_command_text(items));
}

void TFBootCAN::Btn_UpdateClick()
{
    // The window stays open on page 2; the user closes it.
    const QString program = qs(boot_can_program(state_.program_folder()).string());
    // Nothing else would tell the user: the device would look updated.
    if (starter_ && !starter_(program, arguments()))
        dialogs_.error(this, QStringLiteral("The CAN update tool could not be started: ") + program);
}
