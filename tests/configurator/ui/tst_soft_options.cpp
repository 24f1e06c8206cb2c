// The software options window on the offscreen platform, with real language
// folders, a real HTTP server for the version check and recorded message boxes.
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/http_version_checker.h"
#include "configurator/shell/ui/soft_options_window.h"
#include "support/temp_dir.h"
#include "support/ui/http_test_server.h"
#include "support/ui/recording_dialogs.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Writes a 48 by 48 picture in one colour, so a test can recognise it from any pixel. A failed
// save is recorded as a test failure, but QVERIFY returns only from this helper and the calling
// test runs on.
void write_flag(const fs::path& file, QColor colour)
{
    QImage image(48, 48, QImage::Format_RGB888);
    image.fill(colour);
    QVERIFY(image.save(QString::fromStdString(file.string()), "BMP"));
}

// One options window over a fresh workspace.
struct Rig {
    TempDir dir;
    AppState state;
    RecordingDialogs dialogs;
    // Stands in when a test passes no checker of its own.
    NoVersionChecker no_check;
    // Counts the calls of the language callback, for a pick and for its undoing alike.
    int language_changes = 0;
    // Declared last, so it is destroyed first, while the state, dialogs and checker it was given
    // still exist.
    std::unique_ptr<TFSoftOptions> window;

    // A checker passed in stays the caller's and has to outlive the Rig, so tests declare it
    // first. Language files and settings are added after construction but before show(), which is
    // when the window reads them.
    explicit Rig(VersionChecker* checker = nullptr, MakerSite site = {})
    {
        state.Path_Exe = dir.path();
        state.Path_Language = dir / "LANGUAGE";
        fs::create_directory(state.Path_Language);
        // Fills in the built-in English texts, which the tests expect until a language is picked.
        state.Lang_Table.Default_Lang_Table();
        // The callback captures this and uses window, which is still null while the TFSoftOptions
        // constructor runs; it can serve only after the assignment. It refreshes the window's own
        // texts, as the program would after a change of language.
        window = std::make_unique<TFSoftOptions>(state, dialogs, checker ? *checker : no_check, site, [this](const std::string&) {
            ++language_changes;
            window->Set_Lang();
        });
    }

    // The default content holds a single entry, enough for tests that only need the file to be
    // listed.
    void add_language(const std::string& name, const std::string& content = "STR0000 = x\r\n")
    {
        spit(state.Path_Language / (name + ".lng"), content);
    }

    // Looks a control up by object name among all descendants of the window. A name that is
    // missing, or belongs to a control of another type than W, gives a warning with that name and
    // a null result.
    template <class W = QWidget>
    W* get(const char* name) const
    {
        auto* w = window->findChild<W*>(QString::fromLatin1(name));
        if (!w) qWarning("no control %s", name);
        return w;
    }
    QString text_of(const char* label) const { return get<QLabel>(label)->text(); }
    // isVisible() also needs every parent to be visible, so a control on a tab page that is not in
    // front counts as not shown.
    bool shown(const char* name) const { return get(name)->isVisible(); }
    // Counts the name labels L_L1 to L_L6 on screen. The language page has to be the current tab,
    // or the count is 0.
    int visible_slots() const
    {
        int n = 0;
        for (int k = 1; k <= 6; ++k) n += shown(("L_L" + std::to_string(k)).c_str()) ? 1 : 0;
        return n;
    }
};

} // namespace

// Every test builds its own Rig, so no workspace, setting or recorded dialog carries over and no
// init() is needed.
class TestSoftOptions : public QObject {
    Q_OBJECT
private slots:
    void language_pages_data();
    void language_pages();
    void page_buttons_move_between_pages();
    void read_only_and_odd_entries_are_not_offered();
    void flag_pictures_fall_back_to_default_then_none();
    void picked_language_shows_at_once_and_cancel_undoes_it();
    void escape_undoes_the_language_too();
    void declined_language_changes_nothing();
    void ok_stores_picked_language();
    void switches_follow_settings_and_enabling_rule_data();
    void switches_follow_settings_and_enabling_rule();
    void cancel_changes_no_switch();
    void check_update_shows_link_or_no_update_data();
    void check_update_shows_link_or_no_update();
    void silent_or_absent_server_is_said_as_failed();
    void answer_from_an_earlier_showing_is_dropped();
};

void TestSoftOptions::language_pages_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("page_label");
    // The number of slots in use on the first page.
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("next");

    // A page holds six languages, so the seventh file is the one that brings a second page and the
    // Next button.
    QTest::newRow("seven files: two pages") << 7 << "Page 1 / 2" << 6 << true;
    QTest::newRow("six files: one page") << 6 << "Page 1 / 1" << 6 << false;
    QTest::newRow("one file") << 1 << "Page 1 / 1" << 1 << false;
    // With no file the page count is 0, yet the page number stays at 1.
    QTest::newRow("no file") << 0 << "Page 1 / 0" << 0 << false;
}

void TestSoftOptions::language_pages()
{
    QFETCH(int, files);
    QFETCH(QString, page_label);
    QFETCH(int, filled);
    QFETCH(bool, next);
    Rig rig;
    for (int i = 0; i < files; ++i) rig.add_language("Lang" + std::to_string(i));
    rig.window->show();

    QCOMPARE(rig.text_of("L_Page_Lang"), page_label);
    QCOMPARE(rig.visible_slots(), filled);
    QCOMPARE(rig.shown("Btn_Next"), next);
    QVERIFY(!rig.shown("Btn_Prev"));
    // The window opens on the language page, which the slot and button checks above rely on.
    QCOMPARE(rig.get<QTabWidget>("PC_Options")->currentWidget(), rig.get("TS_Language"));
}

void TestSoftOptions::page_buttons_move_between_pages()
{
    Rig rig;
    // Given out of order and in mixed case on purpose. Sorted without regard to case they run a,
    // B, c, D, e, F, g; a plain byte order would put B, D and F first and L_L1 would show "B".
    for (const char* name : {"g", "B", "c", "D", "e", "F", "a"}) rig.add_language(name);
    rig.window->show();
    QCOMPARE(rig.text_of("L_L1"), QString("a"));
    QCOMPARE(rig.text_of("L_L2"), QString("B"));
    QCOMPARE(rig.text_of("L_L6"), QString("F"));

    QTest::mouseClick(rig.get<QPushButton>("Btn_Next"), Qt::LeftButton);
    // Pages are counted from 1.
    QCOMPARE(rig.window->Show_Page, 2);
    QCOMPARE(rig.text_of("L_Page_Lang"), QString("Page 2 / 2"));
    // Only "g" is left for the second page, and it moves into the first slot; the other five slots
    // must be hidden, not left with names from page one.
    QCOMPARE(rig.visible_slots(), 1);
    QCOMPARE(rig.text_of("L_L1"), QString("g"));
    QVERIFY(rig.shown("Btn_Prev"));
    QVERIFY(!rig.shown("Btn_Next"));

    // A language change refreshes the texts without losing the page.
    rig.window->Set_Lang();
    QCOMPARE(rig.text_of("L_Page_Lang"), QString("Page 2 / 2"));

    QTest::mouseClick(rig.get<QPushButton>("Btn_Prev"), Qt::LeftButton);
    QCOMPARE(rig.text_of("L_Page_Lang"), QString("Page 1 / 2"));
    QCOMPARE(rig.visible_slots(), 6);
}

void TestSoftOptions::read_only_and_odd_entries_are_not_offered()
{
    Rig rig;
    rig.add_language("Italiano");
    rig.add_language("Deutsch");
    // Replaces all permission bits, so the file has no write permission left for anyone.
    fs::permissions(rig.state.Path_Language / "Deutsch.lng",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A folder and a symbolic link that both end in .lng: the ending alone does not make an entry
    // a language, even where the link leads to a file that is offered itself.
    fs::create_directory(rig.state.Path_Language / "Folder.lng");
    fs::create_symlink(rig.state.Path_Language / "Italiano.lng", rig.state.Path_Language / "Link.lng");
    rig.window->show();
    // The list keeps the file names with their ending, while the labels show the name without it.
    QCOMPARE(rig.window->SL_Languages, QStringList{"Italiano.lng"});
    QCOMPARE(rig.visible_slots(), 1);
}

void TestSoftOptions::flag_pictures_fall_back_to_default_then_none()
{
    Rig rig;
    // Gets no picture of its own, so it has to use the default one. It sorts before "Italiano" and
    // therefore takes slot 1.
    rig.add_language("Deutsch");
    rig.add_language("Italiano");
    write_flag(rig.state.Path_Language / "Italiano.bmp", Qt::green);
    write_flag(rig.state.Path_Language / "DefaultFlag.bmp", Qt::gray);
    rig.window->show();

    auto* deutsch = rig.get<QLabel>("I_L1");
    auto* italiano = rig.get<QLabel>("I_L2");
    QVERIFY(deutsch->isVisible());
    // The property names the file the picture came from, which tells the default flag from the
    // language's own.
    QVERIFY(deutsch->property("picture").toString().endsWith("/DefaultFlag.bmp"));
    QVERIFY(italiano->property("picture").toString().endsWith("/Italiano.bmp"));
    // One pixel is enough, as the written flag is green all over.
    QCOMPARE(italiano->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
    QCOMPARE(italiano->geometry(), QRect(26, 94, 48, 48));

    // Pictures are looked up on every showing.
    rig.window->hide();
    fs::remove(rig.state.Path_Language / "DefaultFlag.bmp");
    rig.window->show();
    // With neither its own flag nor the default left, only the picture disappears; the language
    // itself can still be chosen by its name.
    QVERIFY(!deutsch->isVisible());
    QVERIFY(rig.shown("L_L1"));
    QCOMPARE(rig.text_of("L_L1"), QString("Deutsch"));
    QVERIFY(italiano->isVisible());
}

void TestSoftOptions::picked_language_shows_at_once_and_cancel_undoes_it()
{
    Rig rig;
    // The file begins with a UTF-8 byte order mark, which must not spoil the first entry: the
    // window title below comes from it. The ¶ in STR0304 marks the place where the language name
    // is put in.
    rig.add_language("Italiano", "\xEF\xBB\xBF" "STR0300 = Opzioni Software\r\nSTR0304 = Lingua selezionata: ¶\r\nSTR0012 = Nuova Configurazione\r\n");
    // Sorts ahead of "Italiano", which is why the label clicked below is L_L2.
    rig.add_language("English");
    rig.window->show();
    QCOMPARE(rig.text_of("L_L2"), QString("Italiano"));

    // The answer must be ready before the click, because the question is asked and answered within
    // it.
    rig.dialogs.answers = {true};
    QTest::mouseClick(rig.get<QLabel>("L_L2"), Qt::LeftButton);
    // Asked before the switch, so the question itself is still in English.
    QCOMPARE(rig.dialogs.questions(), QStringList{"Do you want to change the Language from English to Italiano?"});
    QCOMPARE(rig.language_changes, 1);
    QCOMPARE(rig.window->windowTitle(), QString("Opzioni Software"));
    QCOMPARE(rig.text_of("L_Sel_Lang"), QString("Lingua selezionata: Italiano"));
    QCOMPARE(rig.state.text(12), std::string("Nuova Configurazione"));
    // The pick already shows in the texts, but the stored setting waits for OK.
    QCOMPARE(rig.state.Conf_Settings.language, std::string("English"));

    // Cancel: the program is back in the language it had.
    QTest::mouseClick(rig.get<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    QCOMPARE(rig.window->result(), int(QDialog::Rejected));
    QCOMPARE(rig.state.Conf_Settings.language, std::string("English"));
    QCOMPARE(rig.state.text(12), std::string("New Configuration"));
    // Undoing goes through the same callback as picking, so the rest of the program hears of the
    // way back too.
    QCOMPARE(rig.language_changes, 2);
    QCOMPARE(rig.window->windowTitle(), QString("Software Options"));

    // The next showing starts again from the stored setting.
    rig.window->show();
    QCOMPARE(rig.window->Language_In_Use, std::string("English"));
    // A click on the picture asks as well, now from the language in use.
    write_flag(rig.state.Path_Language / "DefaultFlag.bmp", Qt::gray);
    // The flag was written while the window was open, and pictures are looked up only on showing,
    // so I_L2 has nothing to show until the window is shown again.
    rig.window->hide();
    rig.window->show();
    rig.dialogs.clear();
    QTest::mouseClick(rig.get<QLabel>("I_L2"), Qt::LeftButton);
    // value(0) gives an empty string when no question was asked, so the check fails instead of
    // reading past the end.
    QVERIFY(rig.dialogs.questions().value(0).contains("from English to Italiano"));
}

void TestSoftOptions::escape_undoes_the_language_too()
{
    Rig rig;
    rig.add_language("Italiano", "STR0012 = Nuova Configurazione\r\n");
    rig.window->show();
    rig.dialogs.answers = {true};
    QTest::mouseClick(rig.get<QLabel>("L_L1"), Qt::LeftButton);
    QCOMPARE(rig.state.text(12), std::string("Nuova Configurazione"));
    // The key goes to the window itself, so closing it this way must undo the pick just as the
    // Cancel button does.
    QTest::keyClick(rig.window.get(), Qt::Key_Escape);
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.state.text(12), std::string("New Configuration"));
    // Nothing picked, nothing to undo.
    rig.window->show();
    QTest::keyClick(rig.window.get(), Qt::Key_Escape);
    // One call for the pick and one for its undoing; the second Escape must not add a third.
    QCOMPARE(rig.language_changes, 2);
}

void TestSoftOptions::declined_language_changes_nothing()
{
    Rig rig;
    rig.add_language("Italiano", "STR0012 = Nuova Configurazione\r\n");
    rig.window->show();
    rig.dialogs.answers = {false};
    QTest::mouseClick(rig.get<QLabel>("L_L1"), Qt::LeftButton);
    QCOMPARE(rig.dialogs.questions().size(), 1);
    // The callback must not run at all on a refusal, not even to set the same language again.
    QCOMPARE(rig.language_changes, 0);
    QCOMPARE(rig.state.text(12), std::string("New Configuration"));
    QCOMPARE(rig.window->Language_In_Use, std::string("English"));
}

void TestSoftOptions::ok_stores_picked_language()
{
    Rig rig;
    rig.add_language("Italiano", "STR0012 = Nuova Configurazione\r\n");
    rig.window->show();
    rig.dialogs.answers = {true};
    QTest::mouseClick(rig.get<QLabel>("L_L1"), Qt::LeftButton);
    // The file goes before OK: the pick is still stored, and the next start falls back.
    fs::remove(rig.state.Path_Language / "Italiano.lng");
    QTest::mouseClick(rig.get<QPushButton>("Btn_OK"), Qt::LeftButton);
    QCOMPARE(rig.window->result(), int(QDialog::Accepted));
    // The setting holds the plain language name, without the .lng ending.
    QCOMPARE(rig.state.Conf_Settings.language, std::string("Italiano"));
}

void TestSoftOptions::switches_follow_settings_and_enabling_rule_data()
{
    // The first two columns are the ticks to reach by clicking, the last two what should be
    // enabled then. In all four rows both enabled states equal the internet tick.
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("update_enabled");
    QTest::addColumn<bool>("check_enabled");

    QTest::newRow("both on") << true << true << true << true;
    // A check on demand needs only the connection.
    QTest::newRow("internet only") << true << false << true << true;
    // The disabled box keeps its tick, and OK stores it.
    QTest::newRow("update ticked, internet off") << false << true << false << false;
    QTest::newRow("both off") << false << false << false << false;
}

void TestSoftOptions::switches_follow_settings_and_enabling_rule()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    QFETCH(bool, update_enabled);
    QFETCH(bool, check_enabled);
    Rig rig;
    // Reach the row's state by clicking, as a user does.
    rig.state.Conf_Settings.enable_jump_field_tables = true;
    rig.window->show();
    auto* en_con = rig.get<QCheckBox>("CB_En_Con");
    auto* cb_update = rig.get<QCheckBox>("CB_Update");
    QVERIFY(rig.get<QCheckBox>("CB_Soft_Set_Jump_Table")->isChecked());
    QVERIFY(!rig.get<QCheckBox>("CB_DoubleClick_Auto_Size")->isChecked());
    QVERIFY(!cb_update->isEnabled());
    // Brings the connection page to the front, so the clicks reach controls that are on screen.
    rig.get<QTabWidget>("PC_Options")->setCurrentWidget(rig.get("TS_Con_Options"));

    // The update box takes a click only while the connection is on, so the connection is ticked
    // first.
    if (update) {
        QTest::mouseClick(en_con, Qt::LeftButton);
        QTest::mouseClick(cb_update, Qt::LeftButton);
    }
    // Brings the connection to the row's value. For "update ticked, internet off" it was switched
    // on above and is switched off again here; for "internet only" this is its first click.
    if (en_con->isChecked() != internet) QTest::mouseClick(en_con, Qt::LeftButton);
    QCOMPARE(en_con->isChecked(), internet);
    QCOMPARE(cb_update->isChecked(), update);
    QCOMPARE(cb_update->isEnabled(), update_enabled);
    QCOMPARE(rig.get<QPushButton>("Btn_Check_Update")->isEnabled(), check_enabled);

    QTest::mouseClick(rig.get<QCheckBox>("CB_DoubleClick_Auto_Size"), Qt::LeftButton);
    QTest::mouseClick(rig.get<QPushButton>("Btn_OK"), Qt::LeftButton);
    const ConfSettings& s = rig.state.Conf_Settings;
    QCOMPARE(s.enable_internet, internet);
    QCOMPARE(s.enable_update, update);
    // A switch nobody touched keeps its stored value through OK.
    QVERIFY(s.enable_jump_field_tables);
    QVERIFY(s.Double_Click_Auto_Size);
}

void TestSoftOptions::cancel_changes_no_switch()
{
    Rig rig;
    // One switch starts on and the others off, so the clicks below change boxes in both directions
    // and Cancel has to discard both kinds.
    rig.state.Conf_Settings.enable_internet = true;
    rig.window->show();
    // click() acts on the button directly and needs no visible page, so the tabs are not switched
    // here.
    for (const char* box : {"CB_En_Con", "CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size"})
        rig.get<QCheckBox>(box)->click();
    rig.get<QPushButton>("Btn_Cancel")->click();
    const ConfSettings& s = rig.state.Conf_Settings;
    QVERIFY(s.enable_internet);
    QVERIFY(!s.enable_update && !s.enable_jump_field_tables && !s.Double_Click_Auto_Size);
}

void TestSoftOptions::check_update_shows_link_or_no_update_data()
{
    // The raw bytes the server sends, status line included, so a row can also hold an answer that
    // is not proper HTTP.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("newer");
    // Left empty for the newer version, where the link text is compared instead.
    QTest::addColumn<QString>("said");
    QTest::newRow("newer") << QByteArray("HTTP/1.0 200 OK\r\n\r\nVER. 1.002") << true << "";
    QTest::newRow("same") << QByteArray("HTTP/1.0 200 OK\r\n\r\nVER. 1.000") << false << "No Update Available";
    // The body would count as a newer version, but the status decides first: a 404 is a failed
    // check whatever follows it.
    QTest::newRow("not found") << QByteArray("HTTP/1.0 404 Not Found\r\n\r\nVER. 9.999") << false
                               << "The check could not be made: the server answered HTTP 404";
    QTest::newRow("server error") << QByteArray("HTTP/1.0 503 Busy\r\n\r\n") << false
                                  << "The check could not be made: the server answered HTTP 503";
    QTest::newRow("a web page") << QByteArray("HTTP/1.0 200 OK\r\n\r\n<html>moved</html>") << false
                                << "The check could not be made: the server's answer could not be read";
    QTest::newRow("closed without a byte") << QByteArray() << false
                                           << "The check could not be made: no answer from the server";
}

void TestSoftOptions::check_update_shows_link_or_no_update()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, newer);
    QFETCH(QString, said);
    HttpTestServer server;
    server.reply = reply;
    // The checker and the window get the same site: one asks it for the version, the other builds
    // the download link from it.
    const MakerSite site = *MakerSite::parse(server.base_url());
    HttpVersionChecker checker(site);
    Rig rig(&checker, site);
    // Set before show(), so the check button is enabled from the start.
    rig.state.Conf_Settings.enable_internet = true;
    rig.state.Conf_Settings.enable_update = true;
    rig.window->show();
    rig.get<QTabWidget>("PC_Options")->setCurrentWidget(rig.get("TS_Con_Options"));
    auto* link = rig.get<QLabel>("LL_Check_Update");
    auto* button = rig.get<QPushButton>("Btn_Check_Update");
    QVERIFY(!link->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    // Runs the event loop until the label appears, which the network answer needs in order to
    // arrive; 20 seconds is only the upper bound.
    QTRY_VERIFY_WITH_TIMEOUT(link->isVisible(), 20000);
    QVERIFY(button->isEnabled());
    const QString download = QString::fromStdString(site.download_url());
    if (newer) {
        QCOMPARE(link->text(), "<a href=\"" + download + "\">New Version Available. Click Here for more Details</a>");
        // Emits the signal a click on the link would give, without having to find the anchor
        // inside the label. The recorder notes the address instead of opening a browser.
        emit link->linkActivated(download);
        QCOMPARE(rig.dialogs.opened_urls, QStringList{download});
    } else {
        // The label shows rich text, so a plain message is expected in its escaped form.
        QCOMPARE(link->text(), said.toHtmlEscaped());
    }
    // Every outcome, failures included, is told in the label and never in a message box.
    QVERIFY(rig.dialogs.shown.empty());

    // The result belongs to one showing; the next one starts without it.
    rig.window->hide();
    rig.window->show();
    QVERIFY(!link->isVisible());
}

// A server that never answers, and one that is not there: both said as failed.
void TestSoftOptions::silent_or_absent_server_is_said_as_failed()
{
    for (const bool absent : {false, true}) {
        HttpTestServer server;
        server.silent = true;
        const MakerSite site = *MakerSite::parse(server.base_url());
        // Closed only after base_url() was read, so the address is a real one where nothing
        // listens any more.
        if (absent) server.close();
        HttpVersionChecker::Limits limits;
        // Half a second keeps the silent case short, as it ends only when this limit runs out.
        limits.time_limit = std::chrono::milliseconds(500);
        HttpVersionChecker checker(site, limits);
        Rig rig(&checker, site);
        rig.state.Conf_Settings.enable_internet = true;
        rig.window->show();
        rig.get<QTabWidget>("PC_Options")->setCurrentWidget(rig.get("TS_Con_Options"));
        auto* link = rig.get<QLabel>("LL_Check_Update");
        QTest::mouseClick(rig.get<QPushButton>("Btn_Check_Update"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(link->isVisible(), 20000);
        // The absent case ends with an opening bracket because details of the failure follow it;
        // only the beginning is compared, so their wording does not matter.
        const QString expected = absent ? QStringLiteral("The check could not be made: no connection to the server (")
                                        : QStringLiteral("The check could not be made: no answer from the server");
        QVERIFY2(link->text().startsWith(expected), qPrintable(link->text()));
    }
}

void TestSoftOptions::answer_from_an_earlier_showing_is_dropped()
{
    HttpTestServer server;
    server.silent = true;
    const MakerSite site = *MakerSite::parse(server.base_url());
    HttpVersionChecker::Limits limits;
    // Short, so that the dropped check runs into its limit while the test is still watching.
    limits.time_limit = std::chrono::milliseconds(400);
    HttpVersionChecker checker(site, limits);
    Rig rig(&checker, site);
    rig.state.Conf_Settings.enable_internet = true;
    rig.state.Conf_Settings.enable_update = true;
    rig.window->show();
    auto* button = rig.get<QPushButton>("Btn_Check_Update");
    auto* link = rig.get<QLabel>("LL_Check_Update");

    QTest::mouseClick(button, Qt::LeftButton);
    // One check at a time: the button waits for the answer.
    QVERIFY(!button->isEnabled());
    // Hiding gives up the running check, so the button is free again at the next showing even
    // though the server has not answered.
    rig.window->hide();
    rig.window->show();
    QVERIFY(button->isEnabled());
    // Proves that the check really reached the server; without it the hidden link below could just
    // mean that nothing was ever asked.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 10000);
    // Three times the 400 ms limit, with events still handled, so a late failure message would
    // have had time to show.
    QTest::qWait(1200); // well past the time limit of the dropped check
    QVERIFY(!link->isVisible());
    QVERIFY(button->isEnabled());
}

QTEST_MAIN(TestSoftOptions)
#include "tst_soft_options.moc"
