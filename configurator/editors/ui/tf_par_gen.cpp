#include "configurator/editors/ui/tf_par_gen.h"

#include "common/text_to_number.h"
#include "configurator/editors/ui/unreadable_file.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace {

// The picture of a collapse (minus) or expand (plus) button: a small raised
// box with the sign, drawn here so that it looks the same on every system.
QIcon toggle_picture(bool plus)
{
    using namespace par_gen_layout;
    QPixmap picture(kToggleSize, kToggleSize);
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&picture);
    const int last = kToggleSize - 1;
    p.setPen(Qt::white);
    p.drawLine(0, 0, last, 0);
    p.drawLine(0, 0, 0, last);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(0, last, last, last);
    p.drawLine(last, 0, last, last);
    p.setPen(Qt::black);
    const int mid = kToggleSize / 2;
    p.drawLine(2, mid, last - 2, mid);
    if (plus) p.drawLine(mid, 2, mid, last - 2);
    return QIcon(picture);
}

QToolButton* make_toggle(QWidget* group, const char* name, bool plus)
{
    using namespace par_gen_layout;
    auto* b = make_control<QToolButton>(group, name, kToggleLeft, kToggleTop, kToggleSize, kToggleSize);
    b->setIcon(toggle_picture(plus));
    b->setIconSize(QSize(kToggleSize, kToggleSize));
    // The picture is the whole button: no style frame around 11 pixels.
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; margin: 0px; }"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TFParGen::TFParGen(AppState& state, Dialogs& dialogs, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("FParGen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setModal(true);
    apply_window_style(this);
    title_ = make_title_area(this, QString::fromLatin1(AppState::SW_Code));
    build_controls();
    // Collapse_Expand_Creation: both groups open, the collapse buttons showing.
    set_group_expanded(true, true);
    set_group_expanded(false, true);
    Set_Lang();
}

void TFParGen::build_controls()
{
    using namespace par_gen_layout;
    GB_NMEA2000 = make_control<QGroupBox>(this, "GB_NMEA2000", kGroupLeft, kNmeaTop, kGroupWidth, 159);
    L_NMEA2000_Baud = make_control<QLabel>(GB_NMEA2000, "L_NMEA2000_Baud", 18, 24);
    CB_Baud_NMEA2000 = make_control<QComboBox>(GB_NMEA2000, "CB_Baud_NMEA2000", 85, 21, 191, 22);
    for (const std::uint32_t rate : kNmea2000BitRates) CB_Baud_NMEA2000->addItem(qs(nmea2000_rate_text(rate)));
    CB_Baud_NMEA2000->setCurrentIndex(kNmea2000DefaultRateIndex);
    L_NMEA2000_TO = make_control<QLabel>(GB_NMEA2000, "L_NMEA2000_TO", 16, 58);
    E_TO_NMEA2000 = make_control<QLineEdit>(GB_NMEA2000, "E_TO_NMEA2000", 148, 55, 127, 21);
    E_TO_NMEA2000->setText(QStringLiteral("0"));
    CB_En_Peer_NMEA2000 = make_control<QCheckBox>(GB_NMEA2000, "CB_En_Peer_NMEA2000", 16, 92, 259, 17);
    L_NMEA2000_ID = make_control<QLabel>(GB_NMEA2000, "L_NMEA2000_ID", 16, 126);
    E_ID_NMEA2000 = make_control<QLineEdit>(GB_NMEA2000, "E_ID_NMEA2000", 148, kIdNmeaTop, 127, kIdNmeaHeight);
    E_ID_NMEA2000->setText(QStringLiteral("0"));
    Btn_NMEA2000_Collapse = make_toggle(GB_NMEA2000, "Btn_NMEA2000_Collapse", false);
    Btn_NMEA2000_Expande = make_toggle(GB_NMEA2000, "Btn_NMEA2000_Expande", true);

    GB_PROFIBUS_Slave = make_control<QGroupBox>(this, "GB_PROFIBUS_Slave", kGroupLeft, 235, kGroupWidth, 124);
    L_PROFI_Slave_ID_Dev = make_control<QLabel>(GB_PROFIBUS_Slave, "L_PROFI_Slave_ID_Dev", 16, 24);
    E_ID_DEV_PROFI_Slave = make_control<QLineEdit>(GB_PROFIBUS_Slave, "E_ID_DEV_PROFI_Slave", 84, 21, 192, 21);
    // The design value; a missing file shows 10 instead.
    E_ID_DEV_PROFI_Slave->setText(QStringLiteral("0"));
    L_PROFI_Slave_Baud = make_control<QLabel>(GB_PROFIBUS_Slave, "L_PROFI_Slave_Baud", 17, 58);
    CB_Baud_PROFI_Slave = make_control<QComboBox>(GB_PROFIBUS_Slave, "CB_Baud_PROFI_Slave", 84, 55, 191, 22);
    CB_Baud_PROFI_Slave->addItem(QStringLiteral("Auto Baudrate"));
    CB_Baud_PROFI_Slave->setEnabled(false);
    CB_Module_PROFI_Slave = make_control<QCheckBox>(GB_PROFIBUS_Slave, "CB_Module_PROFI_Slave", 16, kModuleTop, 259,
                                            kModuleHeight);
    Btn_PROFIBUS_Slave_Collapse = make_toggle(GB_PROFIBUS_Slave, "Btn_PROFIBUS_Slave_Collapse", false);
    Btn_PROFIBUS_Slave_Expande = make_toggle(GB_PROFIBUS_Slave, "Btn_PROFIBUS_Slave_Expande", true);

    // A label's field gives up room when the label's text needs it.
    L_NMEA2000_Baud->setBuddy(CB_Baud_NMEA2000);
    L_NMEA2000_TO->setBuddy(E_TO_NMEA2000);
    L_NMEA2000_ID->setBuddy(E_ID_NMEA2000);
    L_PROFI_Slave_ID_Dev->setBuddy(E_ID_DEV_PROFI_Slave);
    L_PROFI_Slave_Baud->setBuddy(CB_Baud_PROFI_Slave);

    Btn_OK = make_control<QPushButton>(this, "Btn_OK", 71, 372, 112, 28);
    Btn_Cancel = make_control<QPushButton>(this, "Btn_Cancel", 192, 372, 112, 28);
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);

    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);
    connect(Btn_NMEA2000_Collapse, &QToolButton::clicked, this, [this] { set_group_expanded(true, false); });
    connect(Btn_NMEA2000_Expande, &QToolButton::clicked, this, [this] { set_group_expanded(true, true); });
    connect(Btn_PROFIBUS_Slave_Collapse, &QToolButton::clicked, this, [this] { set_group_expanded(false, false); });
    connect(Btn_PROFIBUS_Slave_Expande, &QToolButton::clicked, this, [this] { set_group_expanded(false, true); });
    for (QComboBox* list : {CB_Baud_NMEA2000, CB_Baud_PROFI_Slave})
        connect(list, &QComboBox::currentIndexChanged, this, &TFParGen::On_Change);
    for (QLineEdit* edit : {E_TO_NMEA2000, E_ID_NMEA2000, E_ID_DEV_PROFI_Slave})
        connect(edit, &QLineEdit::textChanged, this, &TFParGen::On_Change);
    for (QCheckBox* box : {CB_En_Peer_NMEA2000, CB_Module_PROFI_Slave})
        connect(box, &QCheckBox::toggled, this, &TFParGen::On_Change);
}

void TFParGen::Set_Lang()
{
    using T = Txt;
    CB_Baud_PROFI_Slave->setItemText(0, qs(state_.text(T::AutoBaudrate)));
    apply_captions(state_, {{this, T::ParGenCaption},
                            {title_.L_SW_Desc, T::ParGenDescription},
                            {Btn_OK, T::ParGenOk, T::ParGenOkHint},
                            {Btn_Cancel, T::ParGenCancel, T::ParGenCancelHint},
                            {GB_NMEA2000, T::ParGenNmea2000Group},
                            {L_NMEA2000_Baud, T::ParGenNmea2000Baud},
                            {CB_Baud_NMEA2000, T::None, T::ParGenNmea2000BaudHint},
                            {L_NMEA2000_TO, T::ParGenTimeout},
                            {E_TO_NMEA2000, T::None, T::ParGenTimeoutHint},
                            {CB_En_Peer_NMEA2000, T::ParGenPeerToPeer, T::ParGenPeerToPeerHint},
                            {L_NMEA2000_ID, T::ParGenNmea2000Id},
                            {E_ID_NMEA2000, T::None, T::ParGenNmea2000IdHint},
                            {GB_PROFIBUS_Slave, T::ParGenProfibusGroup},
                            {L_PROFI_Slave_ID_Dev, T::ParGenProfibusId},
                            {E_ID_DEV_PROFI_Slave, T::None, T::ParGenProfibusIdHint},
                            {L_PROFI_Slave_Baud, T::ParGenProfibusBaud},
                            {CB_Baud_PROFI_Slave, T::None, T::ParGenProfibusBaudHint},
                            {CB_Module_PROFI_Slave, T::ParGenModulePerFrame, T::ParGenModulePerFrameHint},
                            {Btn_NMEA2000_Collapse, T::None, T::ParGenCollapse},
                            {Btn_PROFIBUS_Slave_Collapse, T::None, T::ParGenCollapse},
                            {Btn_NMEA2000_Expande, T::None, T::ParGenExpand},
                            {Btn_PROFIBUS_Slave_Expande, T::None, T::ParGenExpand}});
}

void TFParGen::showEvent(QShowEvent* event)
{
    ConfiguratorWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFParGen::FormShow()
{
    const ParGenLoad loaded = load_par_gen(state_.File_ParGen);
    keep_as_.reset();
    if (loaded.status == XmlLoadStatus::Malformed || loaded.status == XmlLoadStatus::Unreadable) {
        // The controls keep what they held; the user may still confirm them.
        keep_as_ = report_unreadable_file(this, dialogs_, state_.Lang_Table, state_.File_ParGen);
        return;
    }
    show_settings(loaded.settings);
    Is_Change = false;
}

void TFParGen::show_settings(const ParGenSettings& s)
{
    const int baud = Text_To_Number(s.NMEA2000_BAUDRATE, kNmea2000DefaultRateIndex);
    // A stored index outside the list leaves no selection, and OK then stores -1.
    CB_Baud_NMEA2000->setCurrentIndex(baud >= 0 && baud < CB_Baud_NMEA2000->count() ? baud : -1);
    E_TO_NMEA2000->setText(qs(s.NMEA2000_TIMEOUT));
    CB_En_Peer_NMEA2000->setChecked(setting_switch_on(s.NMEA2000_PEER_TO_PEER));
    E_ID_NMEA2000->setText(qs(s.NMEA2000_ID_DEV));
    E_ID_DEV_PROFI_Slave->setText(qs(s.PROFIBUS_SLAVE_ID_DEV));
    CB_Baud_PROFI_Slave->setCurrentIndex(0); // a single entry, whatever the file says
    CB_Module_PROFI_Slave->setChecked(setting_switch_on(s.PROFIBUS_SLAVE_MODULE));
}

ParGenSettings TFParGen::current_settings() const
{
    ParGenSettings s;
    s.NMEA2000_BAUDRATE = std::to_string(CB_Baud_NMEA2000->currentIndex());
    s.NMEA2000_TIMEOUT = E_TO_NMEA2000->text().toStdString();
    s.NMEA2000_PEER_TO_PEER = CB_En_Peer_NMEA2000->isChecked() ? kSwitchOn : kSwitchOff;
    s.NMEA2000_ID_DEV = E_ID_NMEA2000->text().toStdString();
    s.PROFIBUS_SLAVE_ID_DEV = E_ID_DEV_PROFI_Slave->text().toStdString();
    s.PROFIBUS_SLAVE_BAUDRATE = std::to_string(CB_Baud_PROFI_Slave->currentIndex());
    s.PROFIBUS_SLAVE_MODULE = CB_Module_PROFI_Slave->isChecked() ? kSwitchOn : kSwitchOff;
    return s;
}

bool TFParGen::Controllo_Dati()
{
    if (const std::optional<Txt> refused = ::Controllo_Dati(current_settings())) {
        dialogs_.error(this, qs(state_.text(*refused)));
        return false;
    }
    return true;
}

void TFParGen::Btn_OKClick()
{
    if (!Controllo_Dati()) return;
    if (!keep_unreadable_file(this, dialogs_, state_.File_ParGen, keep_as_)) return;
    std::string error;
    if (!save_par_gen(state_.File_ParGen, current_settings(), error)) {
        dialogs_.error(this, qs(error));
        return;
    }
    accept();
}

void TFParGen::Btn_CancelClick()
{
    if (Is_Change && !dialogs_.question(this, qs(state_.text(Txt::ParGenExitWithoutSaving)))) return;
    reject();
}

void TFParGen::On_Change()
{
    Is_Change = true;
}

void TFParGen::set_group_expanded(bool nmea_group, bool expanded)
{
    QGroupBox* group = nmea_group ? GB_NMEA2000 : GB_PROFIBUS_Slave;
    QToolButton* collapse = nmea_group ? Btn_NMEA2000_Collapse : Btn_PROFIBUS_Slave_Collapse;
    QToolButton* expand = nmea_group ? Btn_NMEA2000_Expande : Btn_PROFIBUS_Slave_Expande;
    // The first row is hidden and the others lie below the caption line; all
    // are hidden, so that none of them is reached with Tab while out of sight.
    for (QWidget* field : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (field != collapse && field != expand) field->setVisible(expanded);
    collapse->setVisible(expanded);
    expand->setVisible(!expanded);
    (nmea_group ? GB_NMEA2000_Visible : GB_PROFIBUS_Slave_Visible) = expanded;
    RePosition_Objects_252();
}

void TFParGen::RePosition_Objects_252()
{
    const ParGenGeometry g = ::RePosition_Objects_252(GB_NMEA2000_Visible, GB_PROFIBUS_Slave_Visible);
    using namespace par_gen_layout;
    GB_NMEA2000->setGeometry(kGroupLeft, g.nmea_top, kGroupWidth, g.nmea_height);
    GB_PROFIBUS_Slave->setGeometry(kGroupLeft, g.profibus_top, kGroupWidth, g.profibus_height);
    Btn_OK->move(Btn_OK->x(), g.buttons_top);
    Btn_Cancel->move(Btn_Cancel->x(), g.buttons_top);
    setFixedSize(g.client_width, g.client_height);
}
