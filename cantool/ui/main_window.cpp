#include "cantool/ui/main_window.h"

#include "cantool/boot/pace.h"
#include "cantool/boot/read_back_names.h"
#include "cantool/boot/status_lines.h"
#include "cantool/boot/tusb_can.h"
#include "cantool/boot/worker_wait.h"
#include "cantool/link/bit_rates.h"
#include "cantool/ui/tool_messages.h"
#include "cantool/ui/worker_signals.h"
#include "common/bytes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTimer>

namespace {

template <typename W, typename... Args>
W* make(QWidget* parent, const char* name, QRect geometry, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const char* text, QRect geometry)
{
    return make<QLabel>(parent, name, geometry, QString::fromLatin1(text));
}

QPushButton* button(QWidget* parent, const char* name, const char* text, QRect geometry)
{
    return make<QPushButton>(parent, name, geometry, QString::fromLatin1(text));
}

QString colour_name(StatusColour c)
{
    switch (c) {
    case StatusColour::Black: return QStringLiteral("#000000");
    case StatusColour::Grey: return QStringLiteral("#808080");
    case StatusColour::Lime: return QStringLiteral("#00FF00");
    case StatusColour::Red: return QStringLiteral("#FF0000");
    case StatusColour::Green: return QStringLiteral("#008000");
    case StatusColour::Blue: return QStringLiteral("#0000FF");
    }
    return QStringLiteral("#000000");
}

// The described sizes, taller by the two-line project summary and the
// firmware group's image line.
constexpr int kExtraHeight = 34;
constexpr int kManualWidth = 378;
constexpr int kManualHeight = 592 + kExtraHeight; // PROTECTION group hidden
constexpr int kDesignedWidth = 370, kDesignedHeight = 647 + kExtraHeight;
constexpr int kAutoWidth = 402, kAutoHeight = 162;

} // namespace

TFMain::TFMain(const ToolCommandLine& command_line, ToolMessages& messages, TFMainSetup setup, QWidget* parent)
    : QWidget(parent), cl_(command_line), messages_(messages), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("RA40918 VAV Eruzoz"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);
    if (setup_.settings_file.isEmpty())
        settings_ = std::make_unique<QSettings>(QStringLiteral("Orchestor"), QStringLiteral("CAN_40918_Update"));
    else
        settings_ = std::make_unique<QSettings>(setup_.settings_file, QSettings::IniFormat);
    signals_ = new WorkerSignals(this);
    connect(signals_, &WorkerSignals::progress, this, &TFMain::show_progress);
    connect(signals_, &WorkerSignals::searching, this, &TFMain::show_search);
    connect(signals_, &WorkerSignals::status, this, &TFMain::AggiornaLabel);
    connect(signals_, &WorkerSignals::error, this, [this](const QString& text) {
        if (!closing_) messages_.error(this, text);
    });
    build_controls();
    FormCreate();
}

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

void TFMain::build_controls()
{
    GroupBox3 = make<QGroupBox>(this, "GroupBox3", QRect(8, 4, 362, 226), QStringLiteral(" UPDATE "));
    Label4 = label(GroupBox3, "Label4", "Select COM Port ", QRect(10, 22, 120, 18));
    CB_COMPort_List = make<QComboBox>(GroupBox3, "CB_COMPort_List", QRect(130, 20, 180, 22));
    // A device path may be typed too: a udev link, or the simulator's pty.
    CB_COMPort_List->setEditable(true);
    Btn_Search_COMPort = make<QPushButton>(GroupBox3, "Btn_Search_COMPort", QRect(316, 18, 28, 26));
    Btn_Search_COMPort->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Btn_Search_COMPort->setToolTip(QStringLiteral("Search COM Port Avaiable"));
    Btn_Connect = button(GroupBox3, "Btn_Connect", "Connect COMPort", QRect(10, 50, 160, 26));
    Btn_Disconnect = button(GroupBox3, "Btn_Disconnect", "Disconnect COMPort", QRect(186, 50, 160, 26));
    Label5 = label(GroupBox3, "Label5", "COM Port status : ", QRect(10, 84, 120, 18));
    LStatusCOMPort = label(GroupBox3, "LStatusCOMPort", "", QRect(130, 84, 220, 18));
    Label6 = label(GroupBox3, "Label6", "CAN Baudrate", QRect(10, 112, 120, 18));
    CB_CAN_Search = make<QComboBox>(GroupBox3, "CB_CAN_Search", QRect(130, 110, 180, 22));
    for (const BitRateEntry& rate : bit_rate_table()) CB_CAN_Search->addItem(QString::fromLatin1(rate.selector));
    CB_CAN_Search->setCurrentIndex(0);
    BtnSearchDevice = button(GroupBox3, "BtnSearchDevice", "Search Device", QRect(10, 140, 160, 26));
    CB_Pace = make<QComboBox>(GroupBox3, "CB_Pace", QRect(186, 142, 160, 22));
    CB_Pace->addItem(QStringLiteral("Described pace"));
    CB_Pace->addItem(QStringLiteral("Adaptive pace"));
    CB_Pace->setEditable(true); // or a fixed gap in microseconds
    CB_Pace->setToolTip(QStringLiteral(
        "Pace of the transfers, taken at Connect: described (the maker's 10 ms a line), adaptive (follows "
        "the device's answers; every block is still checked and read back), or a fixed gap typed in "
        "microseconds (0 to 1000000)."));
    switch (setup_.timing.pace_mode) {
    case PaceMode::Described: CB_Pace->setCurrentIndex(0); break;
    case PaceMode::Adaptive: CB_Pace->setCurrentIndex(1); break;
    case PaceMode::Fixed: CB_Pace->setEditText(QString::number(setup_.timing.pace_gap.count())); break;
    }
    Label12 = label(GroupBox3, "Label12", "Search Device: ", QRect(10, 172, 110, 18));
    Label7 = label(GroupBox3, "Label7", "", QRect(120, 172, 230, 18));
    CreateBin = button(GroupBox3, "CreateBin", "Go to Application", QRect(10, 194, 160, 26));

    GroupBox1 = make<QGroupBox>(this, "GroupBox1", QRect(8, 236, 362, 166), QStringLiteral(" PROJECT "));
    Label1 = label(GroupBox1, "Label1", "Baudrate CAN 0 ", QRect(10, 22, 120, 18));
    CB_BR_C0 = make<QComboBox>(GroupBox1, "CB_BR_C0", QRect(130, 20, 150, 22));
    Label2 = label(GroupBox1, "Label2", "Baudrate CAN 1", QRect(10, 50, 120, 18));
    CB_BR_C1 = make<QComboBox>(GroupBox1, "CB_BR_C1", QRect(130, 48, 150, 22));
    for (QComboBox* box : {CB_BR_C0, CB_BR_C1}) {
        // The project's rates are the selector's without "Search Baudrate".
        for (std::size_t i = 1; i < bit_rate_table().size(); ++i)
            box->addItem(QString::fromLatin1(bit_rate_table()[i].selector));
        box->setCurrentIndex(7);
    }
    Label3 = label(GroupBox1, "Label3", "ID Board", QRect(10, 78, 120, 18));
    E_ID_Board = make<QLineEdit>(GroupBox1, "E_ID_Board", QRect(130, 76, 150, 22), QStringLiteral("0x55"));
    LbButton1 = button(GroupBox1, "LbButton1", "Write Project", QRect(10, 104, 130, 26));
    LbButton2 = button(GroupBox1, "LbButton2", "Read Project", QRect(150, 104, 130, 26));
    Label9 = label(GroupBox1, "Label9", "---", QRect(10, 132, 340, 30));
    Label9->setWordWrap(true);
    Label9->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Writing a project header here would overwrite the first receive record
    // of the device's configuration: the configuration comes whole from the
    // configurator. Read Project shows what the configuration holds.
    LbButton1->setToolTip(QStringLiteral("The configuration is written from the configurator: "
                                         "Update Device, with Configuration ticked."));
    LbButton2->setToolTip(QStringLiteral("Reads the device's configuration and shows its checksum, "
                                         "bit rate, PROFIBUS address and frame counts."));
    for (QWidget* w : std::initializer_list<QWidget*>{LbButton1, CB_BR_C0, CB_BR_C1, E_ID_Board}) {
        w->setEnabled(false);
        if (w != LbButton1) w->setToolTip(LbButton1->toolTip());
    }

    GroupBox2 = make<QGroupBox>(this, "GroupBox2", QRect(8, 408, 362, 128), QStringLiteral(" FIRMWARE "));
    LbButton5 = button(GroupBox2, "LbButton5", "Write Firmware", QRect(10, 22, 300, 26));
    Btn_Firmware_File = button(GroupBox2, "Btn_Firmware_File", "...", QRect(316, 22, 34, 26));
    Btn_Firmware_File->setToolTip(QStringLiteral("Choose the firmware image to write"));
    CB_Read = make<QCheckBox>(GroupBox2, "CB_Read", QRect(10, 52, 180, 20), QStringLiteral("Read after write"));
    CB_Read->setChecked(true);
    Label10 = label(GroupBox2, "Label10", "Progress : ", QRect(10, 76, 80, 18));
    Label11 = label(GroupBox2, "Label11", "", QRect(90, 76, 260, 18));
    GPB = make<QProgressBar>(GroupBox2, "GPB", QRect(10, 100, 340, 18));
    GPB->setRange(0, 100);
    GPB->setValue(0);

    GroupBox4 = make<QGroupBox>(this, "GroupBox4", QRect(8, 542, 362, 86), QStringLiteral(" PROTECTION "));
    LbButton3 = button(GroupBox4, "LbButton3", "Read Protection", QRect(10, 22, 130, 26));
    LbButton4 = button(GroupBox4, "LbButton4", "Write Protection", QRect(150, 22, 130, 26));
    Label8 = label(GroupBox4, "Label8", "Protection", QRect(10, 56, 200, 18));
    E_Protection = make<QLineEdit>(GroupBox4, "E_Protection", QRect(220, 54, 130, 22),
                                   QStringLiteral("0x") + QString::fromStdString(hex_upper(cl_.options.protection_key, 8)));

    Panel_Auto = make<QWidget>(this, "Panel_Auto", QRect(0, 0, kAutoWidth, kAutoHeight));
    Panel_Auto->setAutoFillBackground(true);
    QFont bold = font();
    bold.setBold(true);
    Label13 = label(Panel_Auto, "Label13", "INIT :", QRect(16, 14, 100, 20));
    LInit = label(Panel_Auto, "LInit", "Waiting...", QRect(120, 14, 270, 20));
    Label14 = label(Panel_Auto, "Label14", "FIRMWARE :", QRect(16, 42, 100, 20));
    LFirm = label(Panel_Auto, "LFirm", "Waiting...", QRect(120, 42, 270, 20));
    Label15 = label(Panel_Auto, "Label15", "PROJECT :", QRect(16, 70, 100, 20));
    LProj = label(Panel_Auto, "LProj", "Waiting...", QRect(120, 70, 270, 20));
    for (QLabel* l : {LInit, LFirm, LProj}) l->setFont(bold);
    ProgressBar1 = make<QProgressBar>(Panel_Auto, "ProgressBar1", QRect(16, 102, 370, 18));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    StaticText1 = label(Panel_Auto, "StaticText1", "Ver. 1.001", QRect(16, 132, 120, 18));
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
    connect(T_Avvio_Auto, &QTimer::timeout, this, &TFMain::T_Avvio_AutoTimer);
}

void TFMain::FormCreate()
{
    if (cl_.PCount == 0) {
        PB_Auto = false;
        Panel_Auto->hide();
        LStatusCOMPort->setText(QStringLiteral("Disconnect"));
        // Search Device reads the protection word itself: its group stays hidden.
        GroupBox4->hide();
        setFixedSize(kManualWidth, kManualHeight);
        update_port_list();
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

void TFMain::update_port_list()
{
    CB_COMPort_List->clear();
    const std::vector<SerialPortInfo> ports = setup_.port_list ? setup_.port_list() : std::vector<SerialPortInfo>{};
    for (const SerialPortInfo& port : ports) {
        QString text = QString::fromStdString(port.name);
        if (!port.product.empty()) text += QStringLiteral(" \u2013 ") + QString::fromStdString(port.product);
        CB_COMPort_List->addItem(text, QString::fromStdString(port.open_name()));
        CB_COMPort_List->setItemData(CB_COMPort_List->count() - 1, QString::fromStdString(port.open_name()),
                                     Qt::ToolTipRole);
    }
    CB_COMPort_List->setCurrentIndex(CB_COMPort_List->count() > 0 ? 0 : -1);

    // The port used last: found again by its stable name or its system name;
    // a typed path (a udev link, the simulator's pty) comes back while it exists.
    const QString last = settings_->value(QStringLiteral("port")).toString();
    if (last.isEmpty()) return;
    for (int i = 0; i < CB_COMPort_List->count(); ++i) {
        const QString open = CB_COMPort_List->itemData(i).toString();
        if (open == last || QString::fromStdString(ports[static_cast<std::size_t>(i)].name) == last) {
            CB_COMPort_List->setCurrentIndex(i);
            return;
        }
    }
    if (QFileInfo::exists(last)) {
        CB_COMPort_List->addItem(last, last);
        CB_COMPort_List->setCurrentIndex(CB_COMPort_List->count() - 1);
    }
}

std::string TFMain::selected_port() const
{
    // A listed item opens its stable name; anything typed opens as typed.
    const QString text = CB_COMPort_List->currentText().trimmed();
    const int i = CB_COMPort_List->currentIndex();
    if (i >= 0 && CB_COMPort_List->itemText(i) == text) return CB_COMPort_List->itemData(i).toString().toStdString();
    return text.toStdString();
}

std::optional<Timing> TFMain::chosen_timing() const
{
    Timing t = setup_.timing;
    const QString text = CB_Pace->currentText().trimmed();
    const int i = CB_Pace->currentIndex();
    const bool listed = i >= 0 && CB_Pace->itemText(i) == text;
    const std::string pace = listed ? (i == 0 ? "described" : "adaptive") : text.toStdString();
    if (!read_pace(pace, t)) return std::nullopt;
    return t;
}

void TFMain::remember_port(const std::string& port)
{
    settings_->setValue(QStringLiteral("port"), QString::fromStdString(port));
    settings_->sync();
}

void TFMain::Btn_Search_COMPortClick()
{
    update_port_list();
}

void TFMain::AggiornaLabel(int Init, int Firm, int Proj)
{
    const std::pair<QLabel*, StatusText> lines[] = {{LInit, status_text(StatusLine::Init, Init)},
                                                    {LFirm, status_text(StatusLine::Firm, Firm)},
                                                    {LProj, status_text(StatusLine::Proj, Proj)}};
    for (const auto& [l, t] : lines) {
        l->setText(QString::fromStdString(t.text));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour_name(t.colour)));
    }
}

void TFMain::show_progress(int percent)
{
    (PB_Auto ? ProgressBar1 : GPB)->setValue(percent);
}

void TFMain::show_search(int baud_index, int tried, int of)
{
    QString rate = QString::fromStdString(STR_Baudrate(baud_index));
    rate.replace(QStringLiteral("Kbit"), QStringLiteral("kbit"));
    const QString text = QStringLiteral("Searching %1 (%2 of %3)\u2026").arg(rate).arg(tried).arg(of);
    (PB_Auto ? LInit : Label7)->setText(text);
    if (of > 0) show_progress(100 * (tried - 1) / of);
}

void TFMain::show_port_lost(const QString& why)
{
    Do_init = false;
    CB_Pace->setEnabled(true);
    Protection_OK = false;
    LStatusCOMPort->setText(QStringLiteral("Port lost"));
    LStatusCOMPort->setStyleSheet(QStringLiteral("color: %1;").arg(colour_name(StatusColour::Red)));
    LStatusCOMPort->setToolTip(why);
    GPB->setValue(0);
    ProgressBar1->setValue(0);
}

void TFMain::T_Avvio_AutoTimer()
{
    T_Avvio_Auto->stop();
    Download_Auto();
}

void TFMain::Download_Auto()
{
    CB_COMPort_List->setEditText(QString::fromStdString(cl_.Com_Port));
    const AutoRequest rq = auto_request_from(cl_, setup_.timing);
    run_operation(
        [this, rq](JobContext& job) {
            AutoHooks hooks;
            hooks.show = [&job](int i, int f, int p) { job.status(i, f, p); };
            hooks.pause = [&job, this](std::chrono::milliseconds d) {
                job.pause(d);
                if (job.cancelled() && worker_) worker_->stop();
            };
            hooks.connected = [this](TUSB_CAN& w) { w.set_observer(signals_->observer()); };
            hooks.port_error = [&job](const std::string& text) { job.error(text); };
            // A read-back that differs (and where), a device left in its bootloader.
            hooks.notice = [&job](const std::string& text) { job.error(text); };
            auto_result_ = ::Download_Auto(rq, hooks, worker_);
        },
        [this] {
            if (worker_) Do_init = worker_->res_connessione() == 1;
            if (auto_result_.port_failed) show_port_lost(QString::fromStdString(auto_result_.error));
            auto_done_ = true;
            emit automatic_sequence_finished(static_cast<int>(auto_result_.exit));
        });
}

bool TFMain::run_operation(Job job, std::function<void()> done)
{
    if (closing_ || signals_->running()) return false;
    set_buttons_enabled(false);
    return signals_->run(std::move(job), [this, done = std::move(done)] {
        set_buttons_enabled(true);
        if (done) done();
        emit operation_finished();
    });
}

void TFMain::set_buttons_enabled(bool on)
{
    // Write Project stays off: see build_controls.
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_Connect, Btn_Disconnect, Btn_Search_COMPort,
                                                      BtnSearchDevice, CreateBin, LbButton2, LbButton3,
                                                      LbButton4, LbButton5, Btn_Firmware_File})
        w->setEnabled(on);
}

void TFMain::closeEvent(QCloseEvent* event)
{
    // A running operation ends at once: its pauses are cut short and the
    // worker is stopped, so the window never closes over a live transfer.
    closing_ = true;
    signals_->cancel_and_wait();
    if (worker_) worker_->stop();
    QWidget::closeEvent(event);
}
