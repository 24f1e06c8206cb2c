/*
 * Lets the user pick a project from two lists that feed one result, Name_Conf. Each showing reads
 * the project folders afresh into SL, fills both lists from it with their signals blocked, and
 * preselects the open project or else the first one. After that, a new selection in either list
 * writes Name_Conf. The dialog opens no project itself: it ends accepted or rejected and leaves
 * the name for its caller.
 */
#include "configurator/shell/ui/open_conf_window.h"

#include "configurator/shell/project_list.h"
#include "configurator/shell/ui/bottom_bar.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/window_style.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// Distances of the list and the buttons from the right and bottom edges, as
// laid out for the window's first size; a resize keeps them.
constexpr int kListRight = 26;
constexpr int kListBottomGap = 8;
// With a bar 377 wide these give 377 - 254 = 123 for OK and 377 - 136 = 241 for Cancel, the same
// places the constructor passes to make_bar_button.
constexpr int kOkFromRight = 254;
constexpr int kCancelFromRight = 136;
// The recent projects under the list: a caption line and five rows.
constexpr int kRecentCaption = 20;
constexpr int kRecentList = 92;
// 20 + 92 + 6 = 118; the 6 is the gap between the upper list and the caption. The constructor adds
// this block to the window height and lay_out takes it off the upper list.
constexpr int kRecentBlock = kRecentCaption + kRecentList + 6;
} // namespace

TFOpenConf::TFOpenConf(AppState& state, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state)
{
    setObjectName(QStringLiteral("FOpenConf"));
    apply_window_style(this);
    setMinimumSize(260, 200);
    resize(377, 351 + kRecentBlock);
    L_SW_Desc = make_title_area(this, QString::fromUtf8(AppState::SW_Code)).L_SW_Desc;

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 70);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TFOpenConf::ListBox1Click);
    // The press that begins a double click has already selected the row, so Name_Conf is set
    // before the window closes.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    L_Recent = new QLabel(this);
    L_Recent->setObjectName(QStringLiteral("L_Recent"));
    LB_Recent = new QListWidget(this);
    LB_Recent->setObjectName(QStringLiteral("LB_Recent"));
    LB_Recent->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(LB_Recent, &QListWidget::itemSelectionChanged, this, &TFOpenConf::RecentClick);
    connect(LB_Recent, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        LB_Recent->setCurrentItem(item);
        accept();
    });

    bar_ = make_bottom_bar(this);
    Btn_OK = make_bar_button(bar_, "Btn_OK", 123);
    Btn_Cancel = make_bar_button(bar_, "Btn_Cancel", 241);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    lay_out(); // a hidden window gets its first resize event only when shown
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    using T = Txt;
    apply_captions(state_, {{this, T::OpenConfCaption},
                            {L_SW_Desc, T::OpenConfDescription},
                            {Label1, T::OpenConfListLabel},
                            {ListBox1, T::None, T::OpenConfListHint},
                            {L_Recent, T::RecentProjects},
                            {LB_Recent, T::None, T::RecentProjectsHint},
                            {Btn_OK, T::OpenConfOk, T::OpenConfOkHint},
                            {Btn_Cancel, T::OpenConfCancel, T::OpenConfCancelHint}});
}

void TFOpenConf::showEvent(QShowEvent* event)
{
    ConfiguratorWindow::showEvent(event);
    SL = Load_Existing_Configuration(state_.Path_Projects);
    // Clearing and filling would otherwise run the selection handlers on half-built lists. The
    // block also keeps ListBox1Click from seeing the preselected row, which is why Name_Conf is
    // set by hand at the end.
    const QSignalBlocker quiet(ListBox1);
    const QSignalBlocker quiet_recent(LB_Recent);
    ListBox1->clear();
    for (const std::string& name : SL) ListBox1->addItem(qs(name));
    // Recent projects whose folders are still there, spelt as the folder is.
    LB_Recent->clear();
    // The row takes its text from SL and not from the settings, so RecentClick can find it in
    // ListBox1 by an exact match.
    for (const std::string& name : state_.Conf_Settings.recent_projects)
        if (const int found = Search_Open_Conf(SL, name); found >= 0)
            LB_Recent->addItem(qs(SL[static_cast<std::size_t>(found)]));

    // Cleared before the early return, so a name from an earlier showing does not outlive an empty
    // list.
    Name_Conf.clear();
    if (SL.empty()) return;
    int chosen = Search_Open_Conf(SL, open_project_name(state_));
    // SL is not empty here, so row 0 exists.
    if (chosen < 0) chosen = 0;
    ListBox1->setCurrentRow(chosen);
    Name_Conf = qs(SL[static_cast<std::size_t>(chosen)]);
}

void TFOpenConf::resizeEvent(QResizeEvent* event)
{
    ConfiguratorWindow::resizeEvent(event);
    lay_out();
}

void TFOpenConf::lay_out()
{
    // The bar goes first because the buttons are placed from its width.
    place_bottom_bar(bar_, this);
    // At the first width of 377 the lists are 377 - 16 - 26 = 335 wide. The floor of 40 keeps the
    // size positive in a small window.
    const int list_width = std::max(40, width() - 16 - kListRight);
    const int list_height = std::max(40, height() - kBottomBarHeight - kListBottomGap - 94 - kRecentBlock);
    ListBox1->setGeometry(16, 94, list_width, list_height);
    L_Recent->move(16, 94 + list_height + 6);
    LB_Recent->setGeometry(16, 94 + list_height + 6 + kRecentCaption, list_width, kRecentList);
    Btn_OK->move(bar_->width() - kOkFromRight, 6);
    Btn_Cancel->move(bar_->width() - kCancelFromRight, 6);
}

void TFOpenConf::ListBox1Click()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // Ctrl and a click can deselect the row while it stays current; Name_Conf then keeps the last
    // name.
    if (item && item->isSelected()) Name_Conf = item->text();
}

void TFOpenConf::RecentClick()
{
    const QListWidgetItem* item = LB_Recent->currentItem();
    if (!item || !item->isSelected()) return;
    // The same project becomes the choice in the list above.
    const QList<QListWidgetItem*> same = ListBox1->findItems(item->text(), Qt::MatchExactly);
    // If this changes the selection above, ListBox1Click runs at once and writes the same name as
    // the next line.
    if (!same.isEmpty()) ListBox1->setCurrentItem(same.front());
    Name_Conf = item->text();
}
