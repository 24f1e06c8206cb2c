// The whole configurator in Italian: every window opened and every message
// of the windows met, each text checked to come from the language file. What
// may stand outside it: product and protocol names, codes, numbers, paths,
// language names, the project's name and canboat's PGN names.
#include "configurator/editors/frame_list.h"
#include "configurator/editors/ui/frame_list_window.h"
#include "configurator/editors/ui/table_widget_grid.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/pgn/pgn_fixture.h"
#include "configurator/shell/project_names.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/configurator_program.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/soft_options_window.h"
#include "configurator/shell/ui/version_checker.h"
#include "support/temp_dir.h"
#include "support/ui/modal_handler.h"
#include "support/ui/recording_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace {

const fs::path Shipped = fs::path(ORCH_SOURCE_DIR) / "LANGUAGE";

// Answers every check with "the server answered 404".
class FailingChecker final : public VersionChecker {
public:
    void check_version(std::function<void(const VersionAnswer&)> done) override
    {
        done(VersionAnswer::failed(VersionAnswer::Failure::HttpStatus, 404));
    }
};

// Takes the texts of the table out of a shown text, longest first (a "%n"
// stands for whatever lies between the text's own words); what is left must hold no letter
// beyond the names that are never translated.
class Sweep {
public:
    explicit Sweep(const LangTable& table, QStringList names)
    {
        for (int i = 0; i < table.Lang_Count(); ++i) {
            const QString t = QString::fromStdString(table.text(i)).trimmed();
            if (t.size() >= 2) entries_ << t;
        }
        std::sort(entries_.begin(), entries_.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& e : entries_) {
            QStringList parts;
            for (const QString& part : e.split(QRegularExpression(QStringLiteral("%\\d"))))
                parts << QRegularExpression::escape(part);
            patterns_ << QRegularExpression(parts.join(QStringLiteral(".*?")));
        }
        names << QStringLiteral("SW40918") << QStringLiteral("MN40918") << QStringLiteral("Vantrel")
              << QStringLiteral("www.vantrel.com") << QStringLiteral("Orchestor") << QStringLiteral("NMEA")
              << QStringLiteral("PROFIBUS") << QStringLiteral("GSD") << QStringLiteral("PGN") << QStringLiteral("SHA-256")
              << QStringLiteral("English") << QStringLiteral("Italiano") << QStringLiteral("bank.bin")
              << QStringLiteral("ttyUSB0");
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        names_ = names;
    }

    // Empty when the text is all from the table; else what is not.
    QString foreign(const QString& shown) const
    {
        // A wrapped hint breaks a text where it had a blank.
        QString rest = caption_without_mnemonic(shown).simplified();
        // Absolute paths hold letters of their own (a temporary folder, a file name).
        rest.replace(QRegularExpression(QStringLiteral("(?<![^\\s\"])/[^\\s\"]+")), QStringLiteral(" "));
        // Twice: a text composed of others (a header inside a message) is
        // seen once its parts are gone.
        for (int pass = 0; pass < 2; ++pass) {
            for (const QRegularExpression& p : patterns_) rest.replace(p, QStringLiteral(" "));
            for (const QString& n : names_) rest.replace(n, QStringLiteral(" "));
            rest = rest.simplified();
        }
        // Numbers hold letters of their own (hex digits, "250K").
        rest.replace(QRegularExpression(QStringLiteral("\\b(0x)?[0-9A-Fa-f]*[0-9][0-9A-Fa-f]*K?\\b")), QStringLiteral(" "));
        return rest.contains(QRegularExpression(QStringLiteral("\\p{L}"))) ? rest.simplified() : QString();
    }

    void check(const QString& where, const QString& shown)
    {
        // An elided caption is checked whole in its hint.
        if (shown.trimmed().isEmpty() || shown.endsWith(QChar(0x2026))) return;
        const QString odd = foreign(shown);
        if (!odd.isEmpty())
            failures << where + QStringLiteral(": \"") + shown.simplified() + QStringLiteral("\" leaves \"") + odd + QLatin1Char('"');
    }

    // Every text a window shows: title, captions, hints, lists, headers, tabs.
    void check_window(QWidget* window)
    {
        const QString name = window->objectName();
        check(name + QStringLiteral(" title"), window->windowTitle());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window) continue; // the windows made as its children are swept on their own
            const QString where = name + QLatin1Char('.') + w->objectName();
            check(where + QStringLiteral(" hint"), w->toolTip());
            if (auto* l = qobject_cast<QLabel*>(w)) check(where, l->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
            if (auto* b = qobject_cast<QAbstractButton*>(w)) check(where, b->text());
            if (auto* g = qobject_cast<QGroupBox*>(w)) check(where, g->title());
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i) check(where, c->itemText(i));
            if (auto* t = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < t->count(); ++i) check(where, t->tabText(i));
            if (auto* table = qobject_cast<QTableWidget*>(w)) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    check(where + QStringLiteral(" header"), table->horizontalHeaderItem(c)->text());
                    check(where + QStringLiteral(" header hint"), table->horizontalHeaderItem(c)->toolTip());
                    for (int r = 0; r < table->rowCount(); ++r)
                        check(where + QStringLiteral(" cell hint"), table->item(r, c)->toolTip());
                }
            }
        }
    }

    QStringList failures;

private:
    QStringList entries_;
    QList<QRegularExpression> patterns_;
    QStringList names_;
};

} // namespace

class TstItalianSweep : public QObject {
    Q_OBJECT
private slots:
    void everyWindowAndMessageInItalian();
    void messageBoxTitlesFollowTheLanguage();
    void missingEntriesShowEnglishNeverNothing();
    void mnemonicsDoNotClash_data();
    void mnemonicsDoNotClash();
};

void TstItalianSweep::everyWindowAndMessageInItalian()
{
    TempDir dir;
    fs::copy(Shipped, dir / "LANGUAGE", fs::copy_options::recursive);
    spit(dir / "Orchestor.xml", "<Conf_Settings><lastlang><language>Italiano</language></lastlang>"
                                "<lastinternet><enable_internet>1</enable_internet></lastinternet></Conf_Settings>");
    AppState state;
    state.Pgn_Database = parse_pgn_database(kSmallCanboat, "test");
    RecordingDialogs dialogs;
    FailingChecker checker;
    ConfiguratorProgram program(state, dir.path(), dialogs, checker, MakerSite{},
                                [] { return std::vector<std::string>{"ttyUSB0"}; },
                                [](const QString&, const QStringList&) { return true; });
    QCOMPARE(state.Conf_Settings.language, std::string("Italiano"));
    TFOrchestoreFirmWare& main = program.main_window();
    const ProgramWindows& w = program.windows();

    // The PGN names canboat gives may stand as they are.
    QStringList names{QStringLiteral("Harbour")};
    for (const std::uint32_t pgn : {127250u, 129029u, 129038u, 130306u})
        names << QString::fromStdString(pgn_title(pgn, state.Pgn_Database.database)).remove(QRegularExpression(QStringLiteral("^\\d+ ")));

    // Without a project: a project step says so.
    main.show();
    main.findChild<QAbstractButton*>(QStringLiteral("Btn_Prm_Gen"))->click();

    // A project whose receive list holds advice, an ignored single-frame
    // value and a damaged transmit file.
    QCOMPARE(create_new_project(state, "Harbour"), Project_Name_Ok);
    FrameList receive(receive_schema());
    for (auto [c, t] : std::vector<std::pair<int, std::string>>{{1, "129029"}, {2, "1"}, {10, "GNSS"}}) receive.set_cell(1, c, t);
    for (auto [c, t] : std::vector<std::pair<int, std::string>>{{1, "130306"}, {2, "2"}, {5, "4"}, {6, "8"}}) receive.set_cell(2, c, t);
    std::string error;
    QVERIFY(save_frame_list(state.File_Receive, receive, error));

    // GSD without communication settings, then with them; Compile.
    main.findChild<QAbstractButton*>(QStringLiteral("Btn_PROFIBUS_GSD"))->click();
    spit(state.File_ParGen, "<Par_Gen/>");
    dialogs.save_answers = {QString::fromStdString((state.Proj_Path / "Harbour.gsd").string())};
    main.findChild<QAbstractButton*>(QStringLiteral("Btn_PROFIBUS_GSD"))->click();
    main.findChild<QAbstractButton*>(QStringLiteral("Btn_Compile"))->click();

    // The parser's own words about a damaged file are its own.
    spit(state.File_Transmit, "<ReceiveNMEA2000><row");
    pugi::xml_document doc;
    names << QString::fromLatin1(doc.load_string("<ReceiveNMEA2000><row").description());
    Sweep sweep(state.Lang_Table, names);

    sweep.check_window(&main);
    for (ConfiguratorWindow* window : {w.FNew_Project, w.FOpenConf, w.FAbout, w.FSoftOptions, w.FParGen,
                                       w.FReceive_NMEA2000_Frame, w.FTransmit_NMEA2000_Frame, w.FBootCAN, w.FDataMap}) {
        QVERIFY(window);
        // The data map compiles the project: the damaged file has done its part by then.
        if (window == w.FDataMap) fs::remove(state.File_Transmit);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (window == w.FSoftOptions) {
            window->findChild<QTabWidget*>()->setCurrentIndex(1);
            window->findChild<QAbstractButton*>(QStringLiteral("Btn_Check_Update"))->click();
        }
        if (auto* list = qobject_cast<FrameListWindow*>(window)) {
            list->paste_text(QStringLiteral("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n"));
            dialogs.answers = {true};
            list->grid().set_cell(3, 10, "changed");
            list->reject();
        }
        sweep.check_window(window);
        if (window->isVisible()) window->reject();
    }
    for (const RecordingDialogs::Shown& shown : dialogs.shown) sweep.check(QStringLiteral("message"), shown.text);
    QVERIFY(dialogs.shown.size() >= 6);
    for (const QString& failure : sweep.failures) qWarning("not from the language file: %s", qPrintable(failure));
    QVERIFY2(sweep.failures.isEmpty(), qPrintable(QString::number(sweep.failures.size()) + " texts"));
}

void TstItalianSweep::messageBoxTitlesFollowTheLanguage()
{
    LangTable table;
    std::string italian = "Italiano";
    Load_Language(table, italian, Shipped);
    QtDialogs dialogs;
    QWidget parent;
    const auto title_of = [&](const std::function<void()>& open) {
        QString title;
        ModalHandler modal;
        modal.on_next_modal([&](QDialog* box) {
            title = box->windowTitle();
            box->reject();
        });
        open();
        return modal.missed ? QStringLiteral("(no box)") : title;
    };
    QCOMPARE(title_of([&] { dialogs.error(&parent, QStringLiteral("x")); }), QStringLiteral("Error"));
    dialogs.use_texts(&table);
    QCOMPARE(title_of([&] { dialogs.error(&parent, QStringLiteral("x")); }), QStringLiteral("Errore"));
    QCOMPARE(title_of([&] { dialogs.information(&parent, QStringLiteral("x")); }), QStringLiteral("Informazione"));
    QCOMPARE(title_of([&] { dialogs.question(&parent, QStringLiteral("x")); }), QStringLiteral("Conferma"));
}

// A language file written before the newer entries: their English texts show.
void TstItalianSweep::missingEntriesShowEnglishNeverNothing()
{
    TempDir dir;
    fs::create_directories(dir / "LANGUAGE");
    spit(dir / "LANGUAGE" / "Vecchio.lng", "STR0012 = Nuova configurazione\r\nSTR0300 = Opzioni software\r\n");
    spit(dir / "Orchestor.xml", "<Conf_Settings><lastlang><language>Vecchio</language></lastlang></Conf_Settings>");
    AppState state;
    RecordingDialogs dialogs;
    NoVersionChecker no_check;
    ConfiguratorProgram program(state, dir.path(), dialogs, no_check, MakerSite{},
                                [] { return std::vector<std::string>{}; },
                                [](const QString&, const QStringList&) { return true; });
    TFOrchestoreFirmWare& main = program.main_window();
    main.show();
    QCOMPARE(caption_without_mnemonic(main.findChild<QAbstractButton*>(QStringLiteral("Btn_New"))->text()),
             QStringLiteral("Nuova configurazione"));
    QCOMPARE(main.windowTitle(), QStringLiteral("Vantrel - Configurator SW40918 - NMEA 2000 / PROFIBUS Slave "));
    QCOMPARE(caption_without_mnemonic(main.findChild<QAbstractButton*>(QStringLiteral("Btn_Compile"))->text()),
             QStringLiteral("Compile"));
    program.windows().FAbout->show();
    QCOMPARE(program.windows().FAbout->windowTitle(), QStringLiteral("About..."));
}

void TstItalianSweep::mnemonicsDoNotClash_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Italiano") << "Italiano";
}

// Every button and check box of every window has its own access key.
void TstItalianSweep::mnemonicsDoNotClash()
{
    QFETCH(QString, language);
    TempDir dir;
    fs::copy(Shipped, dir / "LANGUAGE", fs::copy_options::recursive);
    spit(dir / "Orchestor.xml", "<Conf_Settings><lastlang><language>" + language.toStdString() +
                                    "</language></lastlang></Conf_Settings>");
    AppState state;
    RecordingDialogs dialogs;
    NoVersionChecker no_check;
    ConfiguratorProgram program(state, dir.path(), dialogs, no_check, MakerSite{},
                                [] { return std::vector<std::string>{}; },
                                [](const QString&, const QStringList&) { return true; });
    QVERIFY(create_new_project(state, "Harbour") == Project_Name_Ok);
    const ProgramWindows& w = program.windows();
    std::vector<QWidget*> windows{&program.main_window()};
    for (ConfiguratorWindow* window : {w.FNew_Project, w.FOpenConf, w.FAbout, w.FSoftOptions, w.FParGen,
                                       w.FReceive_NMEA2000_Frame, w.FTransmit_NMEA2000_Frame, w.FBootCAN, w.FDataMap})
        windows.push_back(window);
    for (QWidget* window : windows) {
        window->show();
        QMap<QChar, QString> keys;
        int captioned = 0;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->window() != window || b->text().isEmpty() || qobject_cast<QToolButton*>(b)) continue;
            ++captioned;
            const QString text = b->text();
            const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
            QVERIFY2(at >= 0, qPrintable(window->objectName() + ": " + text));
            const QChar key = text[at + 1].toLower();
            QVERIFY2(!keys.contains(key), qPrintable(window->objectName() + ": " + text + " and " + keys.value(key)));
            keys.insert(key, text);
        }
        QVERIFY2(captioned > 0 || window == w.FAbout, qPrintable(window->objectName()));
        window->hide();
    }
}

QTEST_MAIN(TstItalianSweep)
#include "tst_italian_sweep.moc"
