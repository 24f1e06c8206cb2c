/*
 * Shows a modal box with the product picture, version details and a clickable web address, all
 * placed at fixed pixel positions without a layout. The constructor creates the widgets and calls
 * Set_Lang, which sets the captions and ends in FormShow. FormShow fills in the values and fixes
 * the height; it runs again when the program shows the window or the workspace is set. With a
 * workspace the box grows to hold its path and the firmware note. Clicks on picture and address
 * arrive through the event filter and open the home page.
 */
#include "configurator/shell/ui/about_window.h"

#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/window_style.h"
#include "configurator/shell/version_text.h"

#include <QDir>
#include <QEvent>
#include <algorithm>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int kAboutWidth = 406;

// The parent owns the label and deletes it. The size fits the text given here, so a label created
// empty must be sized again once its text is set.
QLabel* label(QWidget* parent, const char* name, int left, int top, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

// The product picture: the converter drawn as its two bus names on a panel.
QPixmap product_picture()
{
    QPixmap picture(81, 81);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    p.setBrush(QColor(0x2F, 0x5D, 0x8A));
    // The outline runs from 2 to 79 and its pen adds one pixel on either side, so it stays inside
    // the 81 pixels of the picture.
    p.drawRoundedRect(QRectF(2, 2, 77, 77), 8, 8);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(2, 10, 77, 20), Qt::AlignCenter, QStringLiteral("N2K"));
    p.drawText(QRect(2, 30, 77, 20), Qt::AlignCenter, QStringLiteral("\u21C4"));
    p.drawText(QRect(2, 50, 77, 20), Qt::AlignCenter, QStringLiteral("DP"));
    return picture;
}

} // namespace

TFAbout::TFAbout(const AppState& state, Dialogs& dialogs, MakerSite site, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs), site_(std::move(site))
{
    setObjectName(QStringLiteral("FAbout"));
    apply_window_style(this);
    setModal(true);
    setFixedSize(kAboutWidth, 148);

    Image2_ = label(this, "Image2", 32, 24);
    Image2_->setPixmap(product_picture());
    Image2_->resize(81, 81);
    Image2_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's mouse events itself.
    Image2_->installEventFilter(this);

    Label1_ = label(this, "Label1", 128, 24);
    QFont bold = Label1_->font();
    bold.setBold(true);
    Label1_->setFont(bold);
    Label2_ = label(this, "Label2", 128, 39);
    Label6_ = label(this, "Label6", 128, 62);
    Label9_ = label(this, "Label9", 240, 62);
    Label3_ = label(this, "Label3", 128, 77);
    Label10_ = label(this, "Label10", 240, 77);
    Label8_ = label(this, "Label8", 128, 93);
    Label12_ = label(this, "Label12", 240, 93);

    // Reads the member site_, because the parameter has been moved into it.
    Label4_ = label(this, "Label4", 297, 131, qs(site_.display_address()));
    Label4_->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label4_->setCursor(Qt::PointingHandCursor);
    Label4_->installEventFilter(this);
    // The width must be settled before the test below. An address 150 pixels wide would end at 297
    // + 150 = 447, past the limit of 402, and moves to 406 - 4 - 150 = 252. A very long one starts
    // at 4 at the least.
    Label4_->adjustSize();
    // A long address still ends inside the box.
    if (Label4_->x() + Label4_->width() > width() - 4) Label4_->move(std::max(4, width() - 4 - Label4_->width()), 131);

    LbButton1_ = new QPushButton(this);
    LbButton1_->setObjectName(QStringLiteral("LbButton1"));
    LbButton1_->setGeometry(32, 115, 81, 25);
    connect(LbButton1_, &QPushButton::clicked, this, &QDialog::accept);

    // Both labels start at 150, below the short box's 148 pixels; FormShow hides them or makes
    // room for them. Their text can be selected so that a path can be copied.
    L_Workspace_ = label(this, "L_Workspace", 32, 150);
    L_Workspace_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Where the device's firmware comes from: it is not part of this software.
    L_Firmware_ = label(this, "L_Firmware", 32, 150);
    L_Firmware_->setWordWrap(true);
    L_Firmware_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Comes last because Set_Lang and FormShow use the widgets made above.
    Set_Lang();
}

void TFAbout::Set_Lang()
{
    using T = Txt;
    // The values stand at 240, or further right when a caption in this
    // language needs the room.
    int widest = 0;
    // These three captions stand at 128, in front of the values. Label6_'s font serves to measure
    // all of them, since only Label1_ was made bold.
    for (const T caption : {T::AboutSoftwareCode, T::AboutVersion, T::AboutDocumentCode})
        widest = std::max(widest, Label6_->fontMetrics().horizontalAdvance(qs(state_.text(caption))));
    // Captions up to 104 pixels wide leave the values at 240; one of 120 pixels moves them to 128
    // + 120 + 8 = 256.
    const int values = std::max(240, 128 + widest + 8);
    for (QLabel* value : {Label9_, Label10_, Label12_}) value->move(values, value->y());
    apply_captions(state_, {{this, T::AboutCaption},
                            {Label1_, T::AboutProduct},
                            {Label6_, T::AboutSoftwareCode},
                            {Label3_, T::AboutVersion},
                            {Label8_, T::AboutDocumentCode},
                            {LbButton1_, T::AboutOk}});
    // The subtitle, the firmware note and the workspace line also come from the language table, so
    // they are filled again here.
    FormShow();
}

void TFAbout::showEvent(QShowEvent* event)
{
    ConfiguratorWindow::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored; nothing needs refilling then.
    if (!event->spontaneous()) FormShow();
}

// May run any number of times: the texts are set afresh, and both outcomes set the height, so the
// box can grow and shrink again.
void TFAbout::FormShow()
{
    Label2_->setText(qs(state_.text(Txt::MainWindowSubtitle)));
    Label9_->setText(QString::fromLatin1(AppState::SW_Code));
    Label10_->setText(QString::fromLatin1(Own_Version));
    Label12_->setText(QStringLiteral("MN40918"));
    for (QLabel* l : {Label2_, Label9_, Label10_, Label12_}) l->adjustSize();
    const QString master = workspace_.isEmpty()
                               ? QStringLiteral("MASTER/sim40918.sim")
                               : QDir(workspace_).filePath(QStringLiteral("MASTER/sim40918.sim"));
    // Kept with its "%1" in place because it is filled twice, with the whole path for the tooltip
    // and a shortened one for the label. QString::replace changes the string it is called on,
    // hence the copies.
    const QString firmware_note = qs(state_.text(Txt::AboutFirmware));
    // The box's help: where the device's firmware image comes from and goes.
    setToolTip(QString(firmware_note).replace(QStringLiteral("%1"), master));
    if (workspace_.isEmpty()) {
        L_Workspace_->hide();
        L_Firmware_->hide();
        setFixedSize(kAboutWidth, 148);
        return;
    }
    // A long path is shortened in its middle; the tooltip keeps it whole.
    const QString text = qs(state_.text(Txt::AboutWorkspace)) + workspace_;
    // The room between margins of 32 pixels on each side: 406 - 64 = 342.
    const int line = kAboutWidth - 2 * 32;
    L_Workspace_->setText(L_Workspace_->fontMetrics().elidedText(text, Qt::ElideMiddle, line));
    L_Workspace_->setToolTip(workspace_);
    L_Workspace_->adjustSize();
    L_Workspace_->show();
    // Below it, the same help in words, the path in one line of its own.
    const QString shown = L_Firmware_->fontMetrics().elidedText(master, Qt::ElideMiddle, line);
    L_Firmware_->setText(QString(firmware_note).replace(QStringLiteral("%1"), shown));
    L_Firmware_->setToolTip(master);
    // The width has to be fixed before adjustSize, because the height of a wrapped text follows
    // from its width. The box height is then taken from the label: a note 48 pixels high gives 172
    // + 48 + 6 = 226.
    L_Firmware_->setFixedWidth(line);
    L_Firmware_->adjustSize();
    L_Firmware_->move(32, 170);
    L_Firmware_->show();
    setFixedSize(kAboutWidth, 172 + L_Firmware_->height() + 6);
}

// Takes effect at once, whether the box is already showing or not. An empty path brings back the
// short box.
void TFAbout::set_workspace(const std::filesystem::path& workspace)
{
    workspace_ = qs(workspace.string());
    FormShow();
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, since only a mouse event may be treated as a
    // QMouseEvent. Other buttons and events go on to the base class.
    if ((watched == Image2_ || watched == Label4_) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        open_home_page();
        // Marks the release as handled, so the label itself does not receive it.
        return true;
    }
    return ConfiguratorWindow::eventFilter(watched, event);
}

void TFAbout::open_home_page()
{
    dialogs_.open_url(qs(site_.home_url()));
}
