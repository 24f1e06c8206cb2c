/*
 * Builds the update tool's window, decides at start whether it works by hand or runs the automatic
 * sequence, and keeps device operations and the user's clicks from colliding. The constructor
 * wires the signals of WorkerSignals to the display methods, then creates the controls and picks
 * the mode. Both ways of starting device work, run_operation and post_request, refuse while
 * another operation runs, switch the buttons off, clear the earlier stop request and restore the
 * buttons before the outcome is shown. Stop and close requests share the flags transfer_,
 * stop_asked_, stopped_by_user_ and closing_, from which exit_status later derives the program's
 * result.
 */
#include "cantool/ui/main_window.h"

#include "cantool/boot/worker/pace.h"
#include "cantool/boot/procedures/read_back_names.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/boot/worker/worker_wait.h"
#include "cantool/boot/command/exit_codes.h"
#include "cantool/can/open_channel.h"
#include "cantool/link/bit_rates.h"
#include "cantool/ui/tool_messages.h"
#include "cantool/ui/worker_signals.h"
#include "common/bytes.h"
#include "common/pace_limit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSettings>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

// The parent goes last, after the forwarded arguments, so W needs a constructor that takes its
// parent in that place. Qt's parent owns the widget and deletes it; the pointers kept in the
// window must therefore not be deleted by hand.
template <typename W, typename... Args>
W* make(QWidget* parent, const char* name, QRect geometry, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// For text that is not translated: fixed marks such as "---" or a label that starts empty.
// Captions in the user's language come from t_ and go to make directly. The text is read as
// Latin-1, so other characters would come out wrong.
QLabel* label(QWidget* parent, const char* name, const char* text, QRect geometry)
{
    return make<QLabel>(parent, name, geometry, QString::fromLatin1(text));
}

QPushButton* button(QWidget* parent, const char* name, const char* text, QRect geometry)
{
    return make<QPushButton>(parent, name, geometry, QString::fromLatin1(text));
}

// The status colours, darkened so that each reads at a contrast of at least
// 4.5:1 on the window's grey (#EFEFEF); the words say the state too.
QString colour_name(StatusColour c)
{
    switch (c) {
    case StatusColour::Black: return QStringLiteral("#000000");
    case StatusColour::Grey: return QStringLiteral("#595959");
    case StatusColour::Lime: return QStringLiteral("#1B6E20");
    case StatusColour::Red: return QStringLiteral("#B3141C");
    case StatusColour::Green: return QStringLiteral("#1B5E20");
    case StatusColour::Blue: return QStringLiteral("#0D47A1");
    }
    // Reached by a number that matches no enumerator, which is possible because set_line casts a
    // plain int to StatusColour.
    return QStringLiteral("#000000");
}

// The window's designed sizes, taller by the two-line project summary and the
// firmware group's image line; by hand the window ends below the FIRMWARE
// group, since the PROTECTION group under it is hidden.
constexpr int kExtraHeight = 34;
// Both sizes follow from the groups: x 8 + width 362 + margin 8 = 378, and GroupBox2's top 408 +
// height 128 + margin 8 = 544. Moving or resizing a group means changing these too.
constexpr int kManualWidth = 378;
constexpr int kManualHeight = 544;
constexpr int kDesignedWidth = 370, kDesignedHeight = 647 + kExtraHeight;
// The status panel, wider and taller than the designed one for the device's state
// and the Stop and Close buttons.
constexpr int kAutoWidth = 460, kAutoHeight = 214;

} // namespace

// t_ is a reference into the setup_ member, not into the parameter, which has been moved from.
// Members are initialised in the order of their declaration, so setup_ must stay declared before
// t_. messages is kept by reference too and has to outlive the window, while the command line is
// copied.
TFMain::TFMain(const ToolCommandLine& command_line, ToolMessages& messages, TFMainSetup setup, QWidget* parent)
    : QWidget(parent), cl_(command_line), messages_(messages), setup_(std::move(setup)), t_(setup_.texts)
{
    if (setup_.workspace.empty()) setup_.workspace = setup_.program_folder;
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("RA40918 VAV Eruzoz"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);
    // The settings must exist before FormCreate runs, since it reads the last port and firmware
    // image from them. A given file is always read as INI, whatever the platform's own format.
    if (setup_.settings_file.isEmpty())
        settings_ = std::make_unique<QSettings>(QStringLiteral("Orchestor"), QStringLiteral("CAN_40918_Update"));
    else
        settings_ = std::make_unique<QSettings>(setup_.settings_file, QSettings::IniFormat);
    signals_ = new WorkerSignals(this);
    connect(signals_, &WorkerSignals::progress, this, &TFMain::show_progress);
    connect(signals_, &WorkerSignals::searching, this, &TFMain::show_search);
    connect(signals_, &WorkerSignals::status, this, &TFMain::AggiornaLabel);
    // Once closing_ is set, an error still on its way is dropped, so no message box opens over a
    // window that is shutting down.
    connect(signals_, &WorkerSignals::error, this, [this](const QString& text) {
        if (!closing_) messages_.error(this, text);
    });
    // Notes are kept just when the tool was started with parameters; by hand they are discarded.
    connect(signals_, &WorkerSignals::note, this, [this](const QString& text) {
        if (PB_Auto) notes_ << text;
    });
    // FormCreate hides, fills and resizes the controls, so they all have to exist by then.
    build_controls();
    FormCreate();
}

// Repeats the shutdown of closeEvent for a window destroyed without being closed. It has to happen
// in the body, while the members are still alive: a running job can still write to found_index_ or
// use the worker.
TFMain::~TFMain()
{
    closing_ = true;
    signals_->cancel_and_wait();
    if (worker_) worker_->stop();
}

bool TFMain::operation_running() const
{
    return signals_->running();
}

// Creates the controls of both modes in one window at fixed positions; FormCreate then decides
// which of them stay visible. The signals are connected at the end, when every control a handler
// may touch exists.
void TFMain::build_controls()
{
    GroupBox3 = make<QGroupBox>(this, "GroupBox3", QRect(8, 4, 362, 226), t_(UpdTxt::UpdGroupUpdate));
    Label4 = make<QLabel>(GroupBox3, "Label4", QRect(10, 22, 120, 18), t_(UpdTxt::UpdSelectPort));
    CB_COMPort_List = make<QComboBox>(GroupBox3, "CB_COMPort_List", QRect(130, 20, 180, 22));
    // A device path may be typed too: a udev link, or the simulator's pty.
    CB_COMPort_List->setEditable(true);
    Btn_Search_COMPort = make<QPushButton>(GroupBox3, "Btn_Search_COMPort", QRect(316, 18, 28, 26));
    Btn_Search_COMPort->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Btn_Search_COMPort->setToolTip(t_(UpdTxt::UpdSearchPortsHint));
    Btn_Connect = make<QPushButton>(GroupBox3, "Btn_Connect", QRect(10, 50, 160, 26), t_(UpdTxt::UpdConnect));
    Btn_Disconnect = make<QPushButton>(GroupBox3, "Btn_Disconnect", QRect(186, 50, 160, 26), t_(UpdTxt::UpdDisconnect));
    Label5 = make<QLabel>(GroupBox3, "Label5", QRect(10, 84, 120, 18), t_(UpdTxt::UpdPortStatus));
    LStatusCOMPort = label(GroupBox3, "LStatusCOMPort", "", QRect(130, 84, 220, 18));
    Label6 = make<QLabel>(GroupBox3, "Label6", QRect(10, 112, 120, 18), t_(UpdTxt::UpdCanBaud));
    CB_CAN_Search = make<QComboBox>(GroupBox3, "CB_CAN_Search", QRect(130, 110, 180, 22));
    // The item's position is the index into the bit rate table, so the order must not change. Item
    // 0 is the search over the rates.
    for (int i = 0; i < static_cast<int>(bit_rate_table().size()); ++i) CB_CAN_Search->addItem(bit_rate_item(t_, i));
    CB_CAN_Search->setCurrentIndex(0);
    BtnSearchDevice = make<QPushButton>(GroupBox3, "BtnSearchDevice", QRect(10, 140, 160, 26), t_(UpdTxt::UpdSearchDevice));
    CB_Pace = make<QComboBox>(GroupBox3, "CB_Pace", QRect(186, 142, 160, 22));
    CB_Pace->addItem(t_.shared(1027, "Standard"));
    CB_Pace->addItem(t_.shared(1028, "Adaptive"));
    CB_Pace->setEditable(true); // or a fixed gap in microseconds
    CB_Pace->setToolTip(t_(UpdTxt::UpdPaceHint));
    // A fixed gap changes the edit text alone and leaves the current index at 0: with a gap of 250
    // the box reads "250" while item 0 is still current. chosen_timing therefore compares the
    // texts before it trusts the index.
    switch (setup_.timing.pace_mode) {
    case PaceMode::Standard: CB_Pace->setCurrentIndex(0); break;
    case PaceMode::Adaptive: CB_Pace->setCurrentIndex(1); break;
    case PaceMode::Fixed: CB_Pace->setEditText(QString::number(setup_.timing.pace_gap.count())); break;
    }
    Label12 = make<QLabel>(GroupBox3, "Label12", QRect(10, 172, 110, 18), t_(UpdTxt::UpdSearchResult));
    Label7 = label(GroupBox3, "Label7", "", QRect(120, 172, 230, 18));
    CreateBin = make<QPushButton>(GroupBox3, "CreateBin", QRect(10, 194, 160, 26), t_(UpdTxt::UpdGoToApp));

    GroupBox1 = make<QGroupBox>(this, "GroupBox1", QRect(8, 236, 362, 166), t_(UpdTxt::UpdGroupProject));
    Label1 = make<QLabel>(GroupBox1, "Label1", QRect(10, 22, 120, 18), t_(UpdTxt::UpdBaudCan, QStringLiteral("0")));
    CB_BR_C0 = make<QComboBox>(GroupBox1, "CB_BR_C0", QRect(130, 20, 150, 22));
    Label2 = make<QLabel>(GroupBox1, "Label2", QRect(10, 50, 120, 18), t_(UpdTxt::UpdBaudCan, QStringLiteral("1")));
    CB_BR_C1 = make<QComboBox>(GroupBox1, "CB_BR_C1", QRect(130, 48, 150, 22));
    for (QComboBox* box : {CB_BR_C0, CB_BR_C1}) {
        // The project's rates are the selector's without "Search Baudrate".
        for (std::size_t i = 1; i < bit_rate_table().size(); ++i)
            box->addItem(bit_rate_item(t_, static_cast<int>(i)));
        // These lists begin at table entry 1, so every position is one lower than in
        // CB_CAN_Search: item 7 here is table entry 8. Add 1 before using an index from these
        // boxes with the table.
        box->setCurrentIndex(7);
    }
    Label3 = make<QLabel>(GroupBox1, "Label3", QRect(10, 78, 120, 18), t_(UpdTxt::UpdIdBoard));
    E_ID_Board = make<QLineEdit>(GroupBox1, "E_ID_Board", QRect(130, 76, 150, 22), QStringLiteral("0x55"));
    LbButton1 = make<QPushButton>(GroupBox1, "LbButton1", QRect(10, 104, 130, 26), t_(UpdTxt::UpdWriteProject));
    LbButton2 = make<QPushButton>(GroupBox1, "LbButton2", QRect(150, 104, 130, 26), t_(UpdTxt::UpdReadProject));
    Label9 = label(GroupBox1, "Label9", "---", QRect(10, 132, 340, 30));
    Label9->setWordWrap(true);
    Label9->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Writing a project header here would overwrite the first receive record
    // of the device's configuration: the configuration comes whole from the
    // configurator. Read Project shows what the configuration holds.
    LbButton1->setToolTip(t_(UpdTxt::UpdWriteProjectOff));
    LbButton2->setToolTip(t_(UpdTxt::UpdReadProjectHint));
    for (QWidget* w : std::initializer_list<QWidget*>{LbButton1, CB_BR_C0, CB_BR_C1, E_ID_Board}) {
        w->setEnabled(false);
        if (w != LbButton1) w->setToolTip(LbButton1->toolTip());
    }

    GroupBox2 = make<QGroupBox>(this, "GroupBox2", QRect(8, 408, 362, 128), t_(UpdTxt::UpdGroupFirmware));
    LbButton5 = make<QPushButton>(GroupBox2, "LbButton5", QRect(10, 22, 300, 26), t_(UpdTxt::UpdWriteFirmware));
    Btn_Firmware_File = button(GroupBox2, "Btn_Firmware_File", "...", QRect(316, 22, 34, 26));
    Btn_Firmware_File->setToolTip(t_(UpdTxt::UpdChooseImage));
    CB_Read = make<QCheckBox>(GroupBox2, "CB_Read", QRect(10, 52, 230, 20), t_(UpdTxt::UpdReadAfterWrite));
    CB_Read->setChecked(true);
    // Ends a transfer after its current block; only while one runs.
    Btn_Stop_Transfer = make<QPushButton>(GroupBox2, "Btn_Stop_Transfer", QRect(250, 50, 100, 24), t_(UpdTxt::UpdStop));
    Btn_Stop_Transfer->setEnabled(false);
    Label10 = make<QLabel>(GroupBox2, "Label10", QRect(10, 76, 100, 18), t_(UpdTxt::UpdProgress));
    Label11 = label(GroupBox2, "Label11", "", QRect(110, 76, 240, 18));
    GPB = make<QProgressBar>(GroupBox2, "GPB", QRect(10, 100, 340, 18));
    GPB->setRange(0, 100);
    GPB->setValue(0);

    GroupBox4 = make<QGroupBox>(this, "GroupBox4", QRect(8, 542, 362, 86), QLatin1Char(' ') + t_(UpdTxt::UpdProtection) + QLatin1Char(' '));
    LbButton3 = make<QPushButton>(GroupBox4, "LbButton3", QRect(10, 22, 130, 26), t_(UpdTxt::UpdReadProtection));
    LbButton4 = make<QPushButton>(GroupBox4, "LbButton4", QRect(150, 22, 130, 26), t_(UpdTxt::UpdWriteProtection));
    Label8 = make<QLabel>(GroupBox4, "Label8", QRect(10, 56, 200, 18), t_(UpdTxt::UpdProtectionLabel));
    E_Protection = make<QLineEdit>(GroupBox4, "E_Protection", QRect(220, 54, 130, 22),
                                   QStringLiteral("0x") + QString::fromStdString(hex_upper(cl_.options.protection_key, 8)));

    Panel_Auto = make<QWidget>(this, "Panel_Auto", QRect(0, 0, kAutoWidth, kAutoHeight));
    // A child widget paints no background by default; without this the groups would show through
    // wherever the panel lies over them.
    Panel_Auto->setAutoFillBackground(true);
    QFont bold = font();
    bold.setBold(true);
    Label13 = make<QLabel>(Panel_Auto, "Label13", QRect(16, 14, 100, 20), t_(UpdTxt::UpdInitCaption));
    LInit = make<QLabel>(Panel_Auto, "LInit", QRect(120, 14, 330, 20), t_(UpdTxt::UpdWaiting));
    Label14 = make<QLabel>(Panel_Auto, "Label14", QRect(16, 42, 100, 20), t_(UpdTxt::UpdFirmwareCaption));
    LFirm = make<QLabel>(Panel_Auto, "LFirm", QRect(120, 42, 330, 20), t_(UpdTxt::UpdWaiting));
    Label15 = make<QLabel>(Panel_Auto, "Label15", QRect(16, 70, 100, 20), t_(UpdTxt::UpdProjectCaption));
    LProj = make<QLabel>(Panel_Auto, "LProj", QRect(120, 70, 330, 20), t_(UpdTxt::UpdWaiting));
    for (QLabel* l : {LInit, LFirm, LProj}) {
        l->setFont(bold);
        l->setWordWrap(true); // a long end state (a refused image's path) wraps: see fit_auto_panel
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Captions on the first line of their row, also when a line wraps.
    for (QLabel* l : {Label13, Label14, Label15}) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgressBar1 = make<QProgressBar>(Panel_Auto, "ProgressBar1", QRect(16, 102, 428, 18));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    LDevice = label(Panel_Auto, "LDevice", "", QRect(16, 126, 428, 36));
    LDevice->setWordWrap(true);
    LDevice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1 = label(Panel_Auto, "StaticText1", "Ver. 1.001", QRect(16, 178, 120, 18));
    Btn_Stop = make<QPushButton>(Panel_Auto, "Btn_Stop", QRect(344, 172, 100, 28), t_(UpdTxt::UpdStop));
    // Shares its rectangle with Btn_Stop, so just one of the two may be visible at a time.
    Btn_Close = make<QPushButton>(Panel_Auto, "Btn_Close", QRect(344, 172, 100, 28), t_(UpdTxt::UpdClose));
    Btn_Close->hide(); // once the run has ended
    Panel_Auto->raise();

    T_Avvio_Auto = new QTimer(this);
    T_Avvio_Auto->setObjectName(QStringLiteral("T_Avvio_Auto"));
    T_Avvio_Auto->setInterval(300);

    connect(Btn_Search_COMPort, &QPushButton::clicked, this, &TFMain::Btn_Search_COMPortClick);
    connect(Btn_Connect, &QPushButton::clicked, this, &TFMain::Btn_ConnectClick);
    connect(Btn_Disconnect, &QPushButton::clicked, this, &TFMain::Btn_DisconnectClick);
    connect(BtnSearchDevice, &QPushButton::clicked, this, &TFMain::BtnSearchDeviceClick);
    connect(CreateBin, &QPushButton::clicked, this, &TFMain::CreateBinClick);
    connect(LbButton1, &QPushButton::clicked, this, &TFMain::LbButton1Click);
    connect(LbButton2, &QPushButton::clicked, this, &TFMain::LbButton2Click);
    connect(LbButton3, &QPushButton::clicked, this, &TFMain::LbButton3Click);
    connect(LbButton4, &QPushButton::clicked, this, &TFMain::LbButton4Click);
    connect(LbButton5, &QPushButton::clicked, this, &TFMain::LbButton5Click);
    connect(Btn_Firmware_File, &QPushButton::clicked, this, &TFMain::Btn_Firmware_FileClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TFMain::Btn_StopClick);
    connect(Btn_Stop_Transfer, &QPushButton::clicked, this, &TFMain::Btn_StopClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QWidget::close);
    connect(T_Avvio_Auto, &QTimer::timeout, this, &TFMain::T_Avvio_AutoTimer);
}

// Chooses among three layouts. Without parameters the window works by hand and the panel is
// hidden. With parameters that make the run automatic, the panel alone is shown and the timer
// started. With other parameters the panel lies over the designed window and nothing is started.
// PB_Auto is true in both of the last two cases, so it does not by itself mean that a sequence
// runs; cl_.automatic() does.
void TFMain::FormCreate()
{
    if (cl_.PCount == 0) {
        PB_Auto = false;
        Panel_Auto->hide();
        LStatusCOMPort->setText(t_(UpdTxt::UpdDisconnected));
        // Search Device reads the protection word itself: its group stays hidden.
        GroupBox4->hide();
        setFixedSize(kManualWidth, kManualHeight);
        update_port_list();
        // The image chosen last time, while it is still there.
        const QString last = settings_->value(QStringLiteral("firmware")).toString();
        if (!last.isEmpty() && QFileInfo(last).isFile()) chosen_image_ = last.toStdString();
        show_firmware_image();
        return;
    }
    PB_Auto = true;
    if (cl_.automatic()) {
        for (QWidget* g : {GroupBox3, GroupBox1, GroupBox2, GroupBox4}) g->hide();
        Panel_Auto->show();
        setFixedSize(kAutoWidth, kAutoHeight);
        T_Avvio_Auto->start();
    } else {
        setFixedSize(kDesignedWidth, kDesignedHeight);
    }
}

// Rebuilds the list from scratch and tries to select the port used last. The visible text may
// carry the product name, so the name to open travels as item data, where selected_port finds it.
// A missing list function in the setup counts as an empty list.
void TFMain::update_port_list()
{
    CB_COMPort_List->clear();
    const std::vector<SerialPortInfo> ports = setup_.port_list ? setup_.port_list() : std::vector<SerialPortInfo>{};
    // Serial ports come first, one item each: the search for the last port below uses the row
    // number as an index into ports.
    for (const SerialPortInfo& port : ports) {
        QString text = QString::fromStdString(port.name);
        if (!port.product.empty()) text += QStringLiteral(" \u2013 ") + QString::fromStdString(port.product);
        CB_COMPort_List->addItem(text, QString::fromStdString(port.open_name()));
        CB_COMPort_List->setItemData(CB_COMPort_List->count() - 1, QString::fromStdString(port.open_name()),
                                     Qt::ToolTipRole);
    }
    // The CAN adapters after them, named as the PORT item takes them.
    const std::vector<std::string> adapters = setup_.adapter_ports ? setup_.adapter_ports() : std::vector<std::string>{};
    for (const std::string& port : adapters) {
        const QString name = QString::fromStdString(port);
        CB_COMPort_List->addItem(name, name);
        CB_COMPort_List->setItemData(CB_COMPort_List->count() - 1, name, Qt::ToolTipRole);
    }
    CB_COMPort_List->setCurrentIndex(CB_COMPort_List->count() > 0 ? 0 : -1);

    // The port used last: found again by its stable name or its system name;
    // a typed path (a udev link, the simulator's pty, also behind "slcan:")
    // comes back while it exists.
    const QString last = settings_->value(QStringLiteral("port")).toString();
    if (last.isEmpty()) return;
    for (int i = 0; i < CB_COMPort_List->count(); ++i) {
        const QString open = CB_COMPort_List->itemData(i).toString();
        const std::size_t at = static_cast<std::size_t>(i);
        // Rows past the serial ports are adapters and can match by their item data alone. With two
        // ports and one adapter, row 2 fails the bounds test, so ports[2] is never read.
        if (open == last || (at < ports.size() && QString::fromStdString(ports[at].name) == last)) {
            CB_COMPort_List->setCurrentIndex(i);
            return;
        }
    }
    // The saved port is not in the list, so it was typed or is gone. It is offered again if it
    // parses without error and its device exists as a path. A SocketCAN interface is a network
    // name, not a path, so that test cannot be applied to it. Otherwise the first item stays
    // selected.
    const PortChoice typed = read_port(last.toStdString());
    if (typed.error.empty() && typed.kind != AdapterKind::SocketCan &&
        QFileInfo::exists(QString::fromStdString(typed.device))) {
        CB_COMPort_List->addItem(last, last);
        CB_COMPort_List->setCurrentIndex(CB_COMPort_List->count() - 1);
    }
}

// Typing in an editable combo box does not move its current index, so the index alone proves
// nothing. After picking row 0 and typing "/dev/pts/4" the index is still 0, but the texts differ
// and the typed path is returned. An empty box gives an empty string.
std::string TFMain::selected_port() const
{
    // A listed item opens its stable name; anything typed opens as typed.
    const QString text = CB_COMPort_List->currentText().trimmed();
    const int i = CB_COMPort_List->currentIndex();
    if (i >= 0 && CB_COMPort_List->itemText(i) == text) return CB_COMPort_List->itemData(i).toString().toStdString();
    return text.toStdString();
}

// Works on a copy, so the setup's timing stays as given and remains the base for the next call.
// The listed items are translated, so their meaning is taken from the row: row 0 gives the
// standard word, row 1 "adaptive". Any other text goes to read_pace as typed, and a refusal there
// becomes an empty result.
std::optional<Timing> TFMain::chosen_timing() const
{
    Timing t = setup_.timing;
    const QString text = CB_Pace->currentText().trimmed();
    const int i = CB_Pace->currentIndex();
    const bool listed = i >= 0 && CB_Pace->itemText(i) == text;
    const std::string pace = listed ? (i == 0 ? Pace_Standard_Word : "adaptive") : text.toStdString();
    if (!read_pace(pace, t)) return std::nullopt;
    return t;
}

void TFMain::remember_port(const std::string& port)
{
    settings_->setValue(QStringLiteral("port"), QString::fromStdString(port));
    // Written out at once instead of at some later moment, so the choice survives even if the
    // program ends abruptly.
    settings_->sync();
}

void TFMain::Btn_Search_COMPortClick()
{
    update_port_list();
}

// Turns the three status codes into text and colour, one label each. The order inside matters: the
// loop writes the plain text for INIT, which the next step may replace while its colour stays, and
// the panel is laid out last because the row heights depend on the final texts.
void TFMain::AggiornaLabel(int Init, int Firm, int Proj)
{
    const std::pair<QLabel*, StatusText> lines[] = {{LInit, status_text(StatusLine::Init, Init)},
                                                    {LFirm, status_text(StatusLine::Firm, Firm)},
                                                    {LProj, status_text(StatusLine::Proj, Proj)}};
    for (const auto& [l, t] : lines) set_line(l, tool_status_text(t_, t.text), static_cast<int>(t.colour));
    // How the device was found, once it was.
    if (PB_Auto && Init == status::Init_Ok) LInit->setText(init_ok_text(found_index_));
    fit_auto_panel();
}

QString TFMain::init_ok_text(int search_index) const
{
    const QString found = found_words(t_, search_index);
    return found.isEmpty() ? t_(UpdTxt::UpdOk) : t_(UpdTxt::UpdOk) + QStringLiteral(": ") + found;
}

void TFMain::fit_auto_panel()
{
    // Every row keeps its designed place while its text takes one line; a
    // longer one wraps and moves what lies below it down, and the window grows.
    if (!cl_.automatic()) return; // the status panel over the designed window keeps its place
    constexpr int kRowGap = 8, kLineHeight = 20;
    // With every text at its minimum height the result equals the designed layout: rows at 14, 42
    // and 70, the bar at 98 + 4 = 102, LDevice at 102 + 18 + 6 = 126, the buttons at 126 + 36 + 10
    // = 172, and a height of 172 + 28 + 14 = 214, which is kAutoHeight. An INIT line of 40 pixels
    // instead of 20 moves everything below it down by 20 and gives 234. The designed positions in
    // build_controls and the gaps here must be changed together.
    int y = 14;
    const std::pair<QLabel*, QLabel*> rows[] = {{Label13, LInit}, {Label14, LFirm}, {Label15, LProj}};
    for (const auto& [caption, line] : rows) {
        // heightForWidth gives a usable height because word wrap is on for these labels; the
        // minimum keeps a short or empty line from shrinking its row.
        const int h = std::max(kLineHeight, line->heightForWidth(line->width()));
        caption->move(caption->x(), y);
        line->setGeometry(line->x(), y, line->width(), h);
        y += h + kRowGap;
    }
    y += 4;
    ProgressBar1->move(ProgressBar1->x(), y);
    y += ProgressBar1->height() + 6;
    const int device = std::max(36, LDevice->heightForWidth(LDevice->width()));
    LDevice->setGeometry(LDevice->x(), y, LDevice->width(), device);
    y += device + 10;
    StaticText1->move(StaticText1->x(), y + 6);
    Btn_Stop->move(Btn_Stop->x(), y);
    Btn_Close->move(Btn_Close->x(), y);
    const int height = std::max(kAutoHeight, y + Btn_Close->height() + 14);
    Panel_Auto->resize(kAutoWidth, height);
    // The window has a fixed size, so an ordinary resize could not make it grow. The test avoids
    // setting the same size again on each status change.
    if (height != this->height()) setFixedSize(kAutoWidth, height);
}

void TFMain::set_line(QLabel* line, const QString& text, int colour)
{
    line->setText(text);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colour_name(static_cast<StatusColour>(colour))));
}

void TFMain::show_progress(int percent)
{
    (PB_Auto ? ProgressBar1 : GPB)->setValue(percent);
}

// Shows the attempt now under way, on the panel when started with parameters and beside the search
// button otherwise.
void TFMain::show_search(int baud_index, int tried, int of)
{
    QString rate = QString::fromStdString(STR_Baudrate(baud_index));
    rate.replace(QStringLiteral("Kbit"), QStringLiteral("kbit"));
    const QString text = t_(UpdTxt::UpdSearching).arg(rate).arg(tried).arg(of);
    (PB_Auto ? LInit : Label7)->setText(text);
    // tried counts from 1 and includes the attempt still running, so the bar shows the finished
    // ones: the third of 8 gives 100 * 2 / 8 = 25, the first gives 0. A total of 0 would divide by
    // zero and leaves the bar alone.
    if (of > 0) show_progress(100 * (tried - 1) / of);
}

// Takes back what the connection had established: both the started state and the protection result
// have to be obtained anew. The pacing can be chosen again, since it applies to the next
// connection. The reason goes into the status label's tooltip. worker_ itself is left in place.
void TFMain::show_port_lost(const QString& why)
{
    Do_init = false;
    CB_Pace->setEnabled(true);
    Protection_OK = false;
    LStatusCOMPort->setText(t_(UpdTxt::UpdPortLost));
    LStatusCOMPort->setStyleSheet(QStringLiteral("color: %1;").arg(colour_name(StatusColour::Red)));
    LStatusCOMPort->setToolTip(why);
    GPB->setValue(0);
    ProgressBar1->setValue(0);
}

// The timer repeats by nature, so it is stopped first; otherwise the sequence would be asked for
// again every 300 ms. Started in the constructor, it fires once the event loop runs, when the
// window can already answer.
void TFMain::T_Avvio_AutoTimer()
{
    T_Avvio_Auto->stop();
    Download_Auto();
}

// Everything the job may look at is set before it starts; in particular a stop left from an
// earlier transfer is cleared, or it would end this one at once. At the end the buttons are
// restored and transfer_ is reset before done runs, so done can still switch single controls off
// and sees no transfer running. operation_finished comes last, after the outcome is on the screen.
bool TFMain::run_operation(Job job, std::function<void()> done, bool transfer)
{
    if (closing_ || signals_->running()) return false;
    set_buttons_enabled(false);
    transfer_ = transfer;
    stop_asked_ = false;
    stop_.clear();
    Btn_Stop_Transfer->setEnabled(transfer);
    return signals_->run(std::move(job), [this, done = std::move(done)] {
        set_buttons_enabled(true);
        Btn_Stop_Transfer->setEnabled(false);
        transfer_ = false;
        if (done) done();
        emit operation_finished();
    });
}

// The counterpart of run_operation for a single request to the existing worker, with the same
// preparation and the same order at the end. It also refuses without a worker. done receives how
// the wait ended and has to tell a finished request from one that outlived its limit.
bool TFMain::post_request(const std::function<int()>& start, std::chrono::milliseconds limit,
                          std::function<void(const AwaitedRequest&)> done, bool transfer)
{
    if (closing_ || signals_->running() || !worker_) return false;
    set_buttons_enabled(false);
    transfer_ = transfer;
    stop_asked_ = false;
    stop_.clear();
    Btn_Stop_Transfer->setEnabled(transfer);
    const bool posted = signals_->post(*worker_, start, limit, [this, done = std::move(done)](const AwaitedRequest& end) {
        set_buttons_enabled(true);
        Btn_Stop_Transfer->setEnabled(false);
        transfer_ = false;
        if (done) done(end);
        emit operation_finished();
    });
    // A request that was not taken has no end to wait for, so the preparation is undone here;
    // otherwise the buttons would stay off.
    if (!posted) {
        set_buttons_enabled(true);
        Btn_Stop_Transfer->setEnabled(false);
        transfer_ = false;
    }
    return posted;
}

// The selectors and CB_Read are not in the list and keep their state during an operation.
// Btn_Stop_Transfer is left out as well, because run_operation and post_request switch it the
// opposite way: on during a transfer, off after it.
void TFMain::set_buttons_enabled(bool on)
{
    // Write Project stays off: see build_controls.
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_Connect, Btn_Disconnect, Btn_Search_COMPort,
                                                      BtnSearchDevice, CreateBin, LbButton2, LbButton3,
                                                      LbButton4, LbButton5, Btn_Firmware_File})
        w->setEnabled(on);
}

void TFMain::request_stop()
{
    // The worker ends its request after the current block; the sequence
    // then starts nothing more and leaves the device in its bootloader.
    stop_asked_ = true;
    stop_.request();
}

void TFMain::Btn_StopClick()
{
    // A second click after a confirmed stop is ignored, so the user is asked once per transfer.
    if (!transfer_running() || stop_asked_) return;
    if (!messages_.question(this, t_(UpdTxt::UpdStopQuestion))) return;
    if (!transfer_running()) return; // it ended while the question was open
    request_stop();
    stopped_by_user_ = true;
    Btn_Stop->setEnabled(false);
    Btn_Stop_Transfer->setEnabled(false);
}

int TFMain::exit_status() const
{
    if (!cl_.automatic()) return 0;
    // The user's own stop has its own status, so the configurator can say
    // "stopped" rather than "error"; a run stopped otherwise keeps the run's.
    if (stopped_by_user_ && (!auto_done_ || auto_result_.stopped)) return static_cast<int>(ToolExit::Stopped_In_Window);
    if (!auto_done_) return static_cast<int>(ToolExit::Write_Error);
    return static_cast<int>(auto_result_.exit);
}

void TFMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // In the middle of the screen's free area, like every window of the configurator.
    if (const QScreen* screen = this->screen()) {
        const QRect free = screen->availableGeometry();
        const QSize frame = frameGeometry().size();
        // The frame size is used, so title bar and borders count as well. On a free area of 1920 x
        // 1040 the centre is (959, 519); a frame of 460 x 214 then starts at (729, 412). This
        // happens on each show event, so a window shown again returns to the middle.
        move(free.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
}

void TFMain::closeEvent(QCloseEvent* event)
{
    // A transfer is never cut off without the user's word: half an image
    // stays in the device, which then waits in its bootloader.
    if (transfer_running() && !closing_) {
        // Refusing leaves all flags untouched, and the transfer goes on as if nothing had been
        // asked.
        if (!messages_.question(this, t_(UpdTxt::UpdCloseQuestion))) {
            event->ignore();
            return;
        }
        // The transfer may have ended by itself while the question was open; exit_status handles
        // that by preferring a finished run's own result.
        stopped_by_user_ = true;
    }
    // A running operation ends at once: its pauses are cut short and the
    // worker is stopped, so the window never closes over a live transfer.
    closing_ = true;
    stop_.request();
    // closing_ has to be set before this wait: an outcome delivered meanwhile could otherwise
    // start the next operation or open an error box. The worker is stopped after the wait, since
    // until then a job may still be using it.
    signals_->cancel_and_wait();
    if (worker_) worker_->stop();
    QWidget::closeEvent(event);
}
