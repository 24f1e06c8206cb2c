// The About box on the offscreen platform.
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/about_window.h"
#include "support/ui/recording_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The string table in `language` as the program loads it from the shipped files.
AppState state_in(const std::string& language)
{
    AppState state;
    std::string chosen = language;
    // The language files come from the source tree, through a path that the build must define as
    // ORCH_SOURCE_DIR.
    Load_Language(state.Lang_Table, chosen, std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE");
    return state;
}

} // namespace

// Qt Test runs each private slot as a test, apart from those whose name ends in _data: these fill
// the rows for the slot of the same name without the ending. Renaming one of a pair without the
// other breaks the link, and QFETCH then finds no data.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void shows_product_codes_and_version_data();
    void shows_product_codes_and_version();
    void picture_and_address_open_home_page_data();
    void picture_and_address_open_home_page();
    void ok_closes();
    void words_follow_the_language_codes_do_not();
    void says_where_the_firmware_image_goes();
};

void TestAbout::shows_product_codes_and_version_data()
{
    // The first column holds the object name by which the label is looked up, so renaming a label
    // in the window breaks its row. Blanks at the end of a text count, as in "Software Code : ".
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "Label1" << "Software Orchestor ";
    QTest::newRow("description") << "Label2" << "NMEA 2000 / PROFIBUS Slave - Converter";
    QTest::newRow("code caption") << "Label6" << "Software Code : ";
    QTest::newRow("code") << "Label9" << "SW40918";
    QTest::newRow("version caption") << "Label3" << "Version :";
    QTest::newRow("version") << "Label10" << "1.000";
    QTest::newRow("document caption") << "Label8" << "Document Code :";
    QTest::newRow("document") << "Label12" << "MN40918";
    QTest::newRow("address") << "Label4" << "www.vantrel.com";
}

void TestAbout::shows_product_codes_and_version()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    RecordingDialogs dialogs;
    const AppState state = state_in("English");
    TFAbout about(state, dialogs, MakerSite{});
    // Must come before the check of isVisible(), since a child of a hidden window is never
    // visible.
    about.show();
    auto* l = about.findChild<QLabel*>(label);
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    QVERIFY(l->isVisible());
    QCOMPARE(about.windowTitle(), QString("About..."));
    QCOMPARE(about.size(), QSize(406, 148));
    // Every text ends inside the box.
    QVERIFY(l->geometry().right() < about.width());
}

void TestAbout::picture_and_address_open_home_page_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("base");
    // An empty base stands for the default site, which the test then builds without parsing an
    // address.
    QTest::newRow("picture, default site") << "Image2" << "";
    QTest::newRow("address, default site") << "Label4" << "";
    QTest::newRow("address, other site") << "Label4" << "http://127.0.0.1:8080/mirror";
}

void TestAbout::picture_and_address_open_home_page()
{
    QFETCH(QString, control);
    QFETCH(QString, base);
    RecordingDialogs dialogs;
    const MakerSite site = base.isEmpty() ? MakerSite{} : *MakerSite::parse(base.toStdString());
    const AppState state = state_in("English");
    TFAbout about(state, dialogs, site);
    about.show();
    QTest::mouseClick(about.findChild<QLabel*>(control), Qt::LeftButton);
    const QString home = base.isEmpty() ? QString("http://www.vantrel.com") : base;
    // Comparing the whole list also fails if one click opens the page twice or opens a second
    // address.
    QCOMPARE(dialogs.opened_urls, QStringList{home + "/HOME/default.asp?frompg=SW40918"});
    QVERIFY(about.isVisible());
}

void TestAbout::ok_closes()
{
    RecordingDialogs dialogs;
    const AppState state = state_in("English");
    TFAbout about(state, dialogs, MakerSite{});
    about.show();
    QTest::mouseClick(about.findChild<QPushButton*>("LbButton1"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QVERIFY(dialogs.opened_urls.isEmpty());
}

void TestAbout::words_follow_the_language_codes_do_not()
{
    RecordingDialogs dialogs;
    AppState state = state_in("Italiano");
    TFAbout about(state, dialogs, MakerSite{});
    about.set_workspace("/tmp/ws");
    about.show();
    // Looks the label up and reads its text anew at each call, so the same lambda serves before
    // and after the change of language.
    const auto text = [&](const char* name) { return about.findChild<QLabel*>(name)->text(); };
    QCOMPARE(about.windowTitle(), QString("Informazioni su..."));
    QCOMPARE(text("Label6"), QString("Codice software : "));
    QCOMPARE(text("Label3"), QString("Versione :"));
    QCOMPARE(text("Label8"), QString("Codice documento :"));
    QCOMPARE(text("Label2"), QString("Convertitore NMEA 2000 / Slave PROFIBUS"));
    QCOMPARE(text("L_Workspace"), QString("Area di lavoro : /tmp/ws"));
    QCOMPARE(text("Label9"), QString("SW40918"));
    QCOMPARE(text("Label12"), QString("MN40918"));

    // Back to English through Set_Lang, as a language change does.
    std::string english = "English";
    Load_Language(state.Lang_Table, english, std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE");
    // Loading replaces the words in the state's table, but the labels keep their old text until
    // Set_Lang writes them again. The workspace path must survive this: only the caption before it
    // changes.
    about.Set_Lang();
    QCOMPARE(about.windowTitle(), QString("About..."));
    QCOMPARE(text("L_Workspace"), QString("Workspace : /tmp/ws"));
}

void TestAbout::says_where_the_firmware_image_goes()
{
    RecordingDialogs dialogs;
    const AppState state = state_in("Italiano");
    TFAbout about(state, dialogs, MakerSite{});
    about.show();
    // Without a workspace the box keeps its size: the note is its help.
    QVERIFY(about.toolTip().startsWith("Immagine del firmware"));
    // The blank before MASTER shows that the path is relative here, with no folder in front of it.
    QVERIFY(about.toolTip().endsWith(" MASTER/sim40918.sim"));
    const QLabel* note = about.findChild<QLabel*>("L_Firmware");
    QVERIFY(note && !note->isVisible());

    // With a workspace: its own MASTER folder, in words below the workspace line, inside the box.
    about.set_workspace("/tmp/ws");
    // The window is already open, so set_workspace has to show the note itself and cannot leave
    // that to a later show().
    QVERIFY(note->isVisible());
    // The note's tooltip is the bare path, while its text and the tooltip of the window put words
    // before it.
    QCOMPARE(note->toolTip(), QString("/tmp/ws/MASTER/sim40918.sim"));
    QVERIFY(note->text().endsWith(" /tmp/ws/MASTER/sim40918.sim"));
    QVERIFY(about.toolTip().endsWith(" /tmp/ws/MASTER/sim40918.sim"));
    const QLabel* workspace = about.findChild<QLabel*>("L_Workspace");
    // Strictly greater, so the two lines do not share even one row of pixels.
    QVERIFY(note->geometry().top() > workspace->geometry().bottom());
    QVERIFY(about.rect().contains(note->geometry()));
}

// Supplies main() with the application object that widgets need. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
