/*
 * Edits the program's settings on three tabs: language, Internet connection and software
 * behaviour. Each showing copies the settings from the shared state into the controls, and OK
 * writes them back together. The language is the exception: a confirmed pick loads its table into
 * the shared state at once, so leaving without OK has to load the earlier language again. A
 * version check answers through a callback that may arrive late, so it is matched to its showing
 * by a counter.
 */
#include "configurator/shell/ui/soft_options_window.h"

#include "configurator/shell/app_state.h"
#include "configurator/shell/language_list.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/version_checker.h"
#include "configurator/shell/ui/window_style.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

namespace {

// Slot k (0-based) of the language page: pictures and names in two columns.
constexpr int Flag_Left[6] = {24, 26, 24, 254, 254, 254};
// Slots 0 to 2 fill the left column and 3 to 5 the right one. Slot 4 has its picture at 254, 94
// and its name at height Name_Top[4 % 3] = 110. build_language_tab reads one entry for each of the
// Lang_Slots slots, so these tables must grow with that number.
constexpr int Flag_Top[6] = {40, 94, 148, 40, 94, 148};
// A name 16 high is centred on its picture 48 high: 40 + 24 = 56 + 8.
constexpr int Name_Top[3] = {56, 110, 164};

} // namespace

TFSoftOptions::TFSoftOptions(AppState& state, Dialogs& dialogs, VersionChecker& checker, MakerSite site,
                             std::function<void(const std::string&)> Change_Language, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs), checker_(checker), site_(std::move(site)),
      change_language_(std::move(Change_Language))
{
    setObjectName(QStringLiteral("FSoftOptions"));
    apply_window_style(this);
    setFixedSize(509, 373);
    setModal(true);
    L_SW_Desc_ = make_title_area(this, QString::fromLatin1(AppState::SW_Code)).L_SW_Desc;

    PC_Options_ = make_control<QTabWidget>(this, "PC_Options", 8, 72);
    PC_Options_->resize(493, 256);
    // The pages are made without a parent; addTab hands them to the tab widget, which then owns
    // them.
    TS_Language_ = new QWidget;
    TS_Language_->setObjectName(QStringLiteral("TS_Language"));
    auto* con = new QWidget;
    con->setObjectName(QStringLiteral("TS_Con_Options"));
    auto* soft = new QWidget;
    soft->setObjectName(QStringLiteral("TS_Soft_Settings"));
    // The order of these calls fixes the indexes 0, 1 and 2 by which Set_Lang titles the tabs.
    PC_Options_->addTab(TS_Language_, QString());
    PC_Options_->addTab(con, QString());
    PC_Options_->addTab(soft, QString());
    build_language_tab(TS_Language_);
    build_connection_tab(con);
    build_settings_tab(soft);

    Btn_OK_ = make_control<QPushButton>(this, "Btn_OK", 318, 334);
    Btn_OK_->resize(88, 28);
    Btn_Cancel_ = make_control<QPushButton>(this, "Btn_Cancel", 413, 334);
    Btn_Cancel_->resize(88, 28);
    connect(Btn_OK_, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);

    Set_Lang();
}

void TFSoftOptions::build_language_tab(QWidget* tab)
{
    L_Sel_Lang_ = make_control<QLabel>(tab, "L_Sel_Lang", 12, 11);
    for (int k = 0; k < Lang_Slots; ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        I_L_[k] = make_control<QLabel>(tab, ("I_L" + n).constData(), Flag_Left[k], Flag_Top[k]);
        I_L_[k]->resize(48, 48);
        I_L_[k]->setScaledContents(true);
        L_L_[k] = make_control<QLabel>(tab, ("L_L" + n).constData(), k < 3 ? 80 : 310, Name_Top[k % 3]);
        L_L_[k]->resize(150, 16);
        for (QLabel* w : {I_L_[k], L_L_[k]}) {
            // Counted from 1. The event filter knows a language's picture or name by this property
            // and passes its value to LangClick.
            w->setProperty("slot", k + 1);
            w->setCursor(Qt::PointingHandCursor);
            w->installEventFilter(this);
        }
        // The keyboard reaches each language by Tab at its name; Space or Enter picks it.
        L_L_[k]->setFocusPolicy(Qt::StrongFocus);
        L_L_[k]->setStyleSheet(QStringLiteral("QLabel:focus { background: #CFE3F7; }"));
    }
    L_Page_Lang_ = make_control<QLabel>(tab, "L_Page_Lang", 220, 212);
    Btn_Prev_ = make_control<QPushButton>(tab, "Btn_Prev", 12, 204);
    Btn_Next_ = make_control<QPushButton>(tab, "Btn_Next", 379, 205);
    connect(Btn_Prev_, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next_, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
}

void TFSoftOptions::build_connection_tab(QWidget* tab)
{
    CB_En_Con_ = make_control<QCheckBox>(tab, "CB_En_Con", 12, 16);
    CB_Update_ = make_control<QCheckBox>(tab, "CB_Update", 36, 47);
    Btn_Check_Update_ = make_control<QPushButton>(tab, "Btn_Check_Update", 36, 78);
    Btn_Check_Update_->resize(204, 28);
    LL_Check_Update_ = make_control<QLabel>(tab, "LL_Check_Update", 40, 120);
    LL_Check_Update_->setTextFormat(Qt::RichText);
    LL_Check_Update_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label only reports an activated link; opening it goes through dialogs_.
    LL_Check_Update_->setOpenExternalLinks(false);
    // The clicked signal comes from the user's action and not from setChecked, so FormShow calls
    // Update_CheckBox itself after filling the boxes.
    connect(CB_En_Con_, &QCheckBox::clicked, this, &TFSoftOptions::Update_CheckBox);
    connect(CB_Update_, &QCheckBox::clicked, this, &TFSoftOptions::Update_CheckBox);
    connect(Btn_Check_Update_, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(LL_Check_Update_, &QLabel::linkActivated, this,
            [this](const QString& target) { dialogs_.open_url(target); });
}

void TFSoftOptions::build_settings_tab(QWidget* tab)
{
    CB_Soft_Set_Jump_Table_ = make_control<QCheckBox>(tab, "CB_Soft_Set_Jump_Table", 12, 16);
    CB_DoubleClick_Auto_Size_ = make_control<QCheckBox>(tab, "CB_DoubleClick_Auto_Size", 12, 39);
}

QString TFSoftOptions::tr_text(Txt entry) const
{
    return qs(state_.text(entry));
}

void TFSoftOptions::Set_Lang()
{
    using T = Txt;
    apply_captions(state_, {{this, T::OptionsCaption},
                            {L_SW_Desc_, T::OptionsDescription},
                            {Btn_Prev_, T::OptionsPrevious},
                            {Btn_Next_, T::OptionsNext},
                            {CB_En_Con_, T::OptionsEnableInternet},
                            {CB_Update_, T::OptionsCheckUpdateAtStart},
                            {Btn_Check_Update_, T::OptionsCheckUpdate},
                            {CB_Soft_Set_Jump_Table_, T::OptionsJumpWithEnter},
                            {CB_DoubleClick_Auto_Size_, T::OptionsAutoSizeColumns},
                            {Btn_OK_, T::OptionsOk},
                            {Btn_Cancel_, T::OptionsCancel}});
    PC_Options_->setTabText(0, tr_text(T::OptionsLanguageTab));
    PC_Options_->setTabText(1, tr_text(T::OptionsConnectionTab));
    PC_Options_->setTabText(2, tr_text(T::OptionsSoftwareTab));
    L_Sel_Lang_->setText(tr_text(T::OptionsSelectedLanguage) + qs(Language_In_Use));
    L_Sel_Lang_->adjustSize();
    // Once a page is on screen its number stays right across a language change.
    if (page_built_)
        show_page_label(Show_Page, lang_page(static_cast<int>(SL_Languages.size()), Show_Page).pages);
    else
        show_page_label(1, 1);
    // Captions differ in length between languages, so these controls are fitted to their new text
    // each time.
    for (QWidget* w : std::initializer_list<QWidget*>{CB_En_Con_, CB_Update_, CB_Soft_Set_Jump_Table_,
                                                      CB_DoubleClick_Auto_Size_, Btn_Prev_, Btn_Next_})
        w->adjustSize();
}

void TFSoftOptions::showEvent(QShowEvent* event)
{
    ConfiguratorWindow::showEvent(event);
    // Restoring a minimised window can also send a show event, marked as spontaneous. Refilling
    // the controls then would discard changes not yet confirmed with OK.
    if (!event->spontaneous()) FormShow();
}

void TFSoftOptions::FormShow()
{
    // A new number makes the answers to checks begun in earlier showings stale, so checking_ can
    // be reset even while such a check is still running.
    ++showing_;
    checking_ = false;
    // Language_In_Use follows the user's picks, while language_at_show_ keeps the language that
    // reject returns to. Both are set before Create_Lang_List, whose page shows Language_In_Use.
    Language_In_Use = state_.Conf_Settings.language;
    language_at_show_ = Language_In_Use;
    Create_Lang_List();
    LL_Check_Update_->hide();
    PC_Options_->setCurrentWidget(TS_Language_);
    CB_En_Con_->setChecked(state_.Conf_Settings.enable_internet);
    CB_Update_->setChecked(state_.Conf_Settings.enable_update);
    CB_Soft_Set_Jump_Table_->setChecked(state_.Conf_Settings.enable_jump_field_tables);
    CB_DoubleClick_Auto_Size_->setChecked(state_.Conf_Settings.Double_Click_Auto_Size);
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List()
{
    // The folders are read at each showing, so language files added or removed since the last one
    // are taken into account.
    SL_Languages.clear();
    for (const std::string& name : list_language_files(state_.language_folders())) SL_Languages << qs(name);
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::show_page_label(int page, int pages)
{
    L_Page_Lang_->setText(tr_text(Txt::OptionsPage) + QString::number(page) + tr_text(Txt::OptionsPageOf) + QString::number(pages));
    L_Page_Lang_->adjustSize();
}

void TFSoftOptions::Update_Lang_Page(int Num_Page)
{
    const LangPage page = lang_page(static_cast<int>(SL_Languages.size()), Num_Page);
    // From now on Set_Lang labels the page from Show_Page and the list instead of showing page 1
    // of 1.
    page_built_ = true;
    L_Sel_Lang_->setText(tr_text(Txt::OptionsSelectedLanguage) + qs(Language_In_Use));
    L_Sel_Lang_->adjustSize();
    show_page_label(Num_Page, page.pages);
    Btn_Prev_->setVisible(page.prev_visible);
    Btn_Next_->setVisible(page.next_visible);
    for (int k = 0; k < Lang_Slots; ++k) {
        const bool used = k < page.filled;
        L_L_[k]->setVisible(used);
        // Hidden first, so a language without a flag does not keep the picture that the previous
        // page had in this slot.
        I_L_[k]->setVisible(false);
        if (!used) continue;
        const std::string name = language_name(SL_Languages[page.first + k].toStdString());
        L_L_[k]->setText(qs(name));
        const auto picture = flag_picture(state_.language_folders(), name);
        I_L_[k]->setProperty("picture", picture ? qs(picture->string()) : QString());
        if (picture) {
            I_L_[k]->setPixmap(QPixmap(qs(picture->string())));
            I_L_[k]->setVisible(true);
        }
    }
}

void TFSoftOptions::Btn_NextClick(bool next)
{
    const int pages = lang_page(static_cast<int>(SL_Languages.size()), Show_Page).pages;
    // Show_Page stays between 1 and the page count. With two pages, next on page 2 does nothing
    // because 2 >= 3 is false, and back on page 1 does nothing because 0 > 0 is false.
    if (next && pages >= Show_Page + 1) ++Show_Page;
    if (!next && Show_Page - 1 > 0) --Show_Page;
    Update_Lang_Page(Show_Page);
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Only the language pictures and names carry the slot property; events of other widgets go on
    // to the base class. Returning true ends the event here, so Enter on a name does not travel on
    // to the dialog and press its default button.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QVariant slot = watched->property("slot");
        if (slot.isValid() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            LangClick(slot.toInt());
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant slot = watched->property("slot");
        if (slot.isValid()) {
            LangClick(slot.toInt());
            return true;
        }
    }
    return ConfiguratorWindow::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(int slot)
{
    // Turns page and slot, both counted from 1, into an index counted from 0. With six slots to a
    // page, slot 3 on page 2 gives 6 + 3 - 1 = 8. If there are only eight languages, the last
    // index is 7 and the check below drops the pick.
    const int entry = (Show_Page - 1) * Lang_Slots + slot - 1;
    if (slot < 1 || slot > Lang_Slots || entry < 0 || entry >= SL_Languages.size()) return;
    const std::string name = language_name(SL_Languages[entry].toStdString());
    const QString question = tr_text(Txt::OptionsChangeLanguageFrom) + qs(Language_In_Use) + tr_text(Txt::OptionsChangeLanguageTo) + qs(name) +
                             tr_text(Txt::OptionsChangeLanguageEnd);
    // Asked before anything changes, so a refusal leaves the table and Language_In_Use as they
    // were.
    if (!dialogs_.question(this, question)) return;

    Language_In_Use = name;
    // The table follows the pick at once; the setting itself changes only
    // with OK, so Load_Language works on a copy of it.
    std::string language = name;
    Load_Language(state_.Lang_Table, language, state_.language_folders());
    // With a callback set, this window leaves the call of its own Set_Lang to that callback. The
    // line with the selected language is refreshed below in either case.
    if (change_language_) change_language_(language);
    else Set_Lang();
    L_Sel_Lang_->setText(tr_text(Txt::OptionsSelectedLanguage) + qs(Language_In_Use));
    L_Sel_Lang_->adjustSize();
}

void TFSoftOptions::Update_CheckBox()
{
    // Disabling the box does not clear its mark, and Btn_OKClick stores the mark even while the
    // Internet is switched off. The choice is therefore still there when the connection is enabled
    // again.
    CB_Update_->setEnabled(CB_En_Con_->isChecked());
    // A check on demand needs the Internet connection, not the check at start.
    Btn_Check_Update_->setEnabled(CB_En_Con_->isChecked() && !checking_);
}

void TFSoftOptions::Btn_Check_UpdateClick()
{
    // Keeps the button disabled until the answer arrives, so a second check cannot be started from
    // this showing meanwhile.
    checking_ = true;
    Update_CheckBox();
    // The window may be destroyed before the answer arrives; the QPointer then turns null, where a
    // plain pointer would dangle.
    QPointer<TFSoftOptions> self(this);
    const int showing = showing_;
    checker_.check_version([self, showing](const VersionAnswer& answer) {
        // A check begun in showing 3 is dropped once the window is in showing 4, whose checking_
        // and result line it must not touch. An answer that comes after closing but before the
        // next showing still gets through; FormShow then resets what it changed.
        if (!self || self->showing_ != showing) return;
        self->checking_ = false;
        self->Update_CheckBox();
        self->show_check_result(answer);
    });
}

QString TFSoftOptions::failure_text(const VersionAnswer& answer) const
{
    using Failure = VersionAnswer::Failure;
    QString reason;
    // Picks the reason and fills in its own %1 first, then puts the whole into the %1 of the
    // general failure text. A status of 404, for example, goes into the CheckHttpStatus text, and
    // that text into CheckFailed. A failure without a stated kind is worded like a missing answer.
    switch (answer.failure) {
    case Failure::HttpStatus:
        reason = tr_text(Txt::CheckHttpStatus).replace(QStringLiteral("%1"), QString::number(answer.http_status));
        break;
    case Failure::NoConnection:
        reason = tr_text(Txt::CheckNoConnection).replace(QStringLiteral("%1"), qs(answer.detail));
        break;
    case Failure::Unreadable: reason = tr_text(Txt::CheckUnreadable); break;
    case Failure::NoAnswer:
    case Failure::None: reason = tr_text(Txt::CheckNoAnswer); break;
    }
    return tr_text(Txt::CheckFailed).replace(QStringLiteral("%1"), reason);
}

void TFSoftOptions::show_check_result(const VersionAnswer& answer)
{
    // The label reads its text as HTML, so each text and the address are escaped; a < or & in a
    // failure detail would otherwise be taken for markup. Only a newer version produces a link,
    // and activating it runs the handler connected in build_connection_tab.
    if (answer.outcome == VersionAnswer::Outcome::Failed) {
        LL_Check_Update_->setText(failure_text(answer).toHtmlEscaped());
    } else if (answer.newer()) {
        LL_Check_Update_->setText(QStringLiteral("<a href=\"") + qs(site_.download_url()).toHtmlEscaped() +
                                  QStringLiteral("\">") + tr_text(Txt::OptionsNewVersionAvailable).toHtmlEscaped() + QStringLiteral("</a>"));
    } else {
        LL_Check_Update_->setText(tr_text(Txt::OptionsNoUpdate).toHtmlEscaped());
    }
    LL_Check_Update_->adjustSize();
    LL_Check_Update_->show();
}

void TFSoftOptions::Btn_OKClick()
{
    ConfSettings& s = state_.Conf_Settings;
    // The settings are written before accept, so whoever waits for the dialog to end finds them
    // complete.
    s.language = Language_In_Use;
    s.enable_internet = CB_En_Con_->isChecked();
    s.enable_update = CB_Update_->isChecked();
    s.enable_jump_field_tables = CB_Soft_Set_Jump_Table_->isChecked();
    s.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size_->isChecked();
    // The confirmed language becomes the one to return to; a later reject without a new showing
    // would otherwise load the old one again.
    language_at_show_ = Language_In_Use;
    accept();
}

// Overrides the slot of QDialog, so the Cancel button arrives here, as does Escape through
// QDialog's key handling. The other settings need no undoing because they are written only with
// OK.
void TFSoftOptions::reject()
{
    // The two differ only after a pick the user confirmed, so a plain cancel reloads nothing.
    if (Language_In_Use != language_at_show_) {
        // Set back before the texts are renewed, because Set_Lang writes this name into the line
        // with the selected language.
        Language_In_Use = language_at_show_;
        std::string language = language_at_show_;
        Load_Language(state_.Lang_Table, language, state_.language_folders());
        if (change_language_) change_language_(language);
        else Set_Lang();
    }
    ConfiguratorWindow::reject();
}
