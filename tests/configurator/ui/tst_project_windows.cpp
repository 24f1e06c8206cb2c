/*
 * Drives the dialogs that create and open a project, using folders in a temporary directory, and
 * compares their layout, texts and results with fixed expectations. init() gives each test its own
 * directory and AppState, so what one test creates or opens is not seen by the next. The tests
 * build a window over that state, act on it with keys, clicks or signals, then read the dialog
 * result, Name_Conf or Proj_Path. Error messages land in the shared RecordingDialogs, where a test
 * can count and compare them. Functions ending in _data supply the rows for the test of the same
 * name.
 */
#include "configurator/shell/ui/new_project_window.h"
#include "configurator/shell/ui/open_conf_window.h"
#include "configurator/shell/workspace.h"

#include "support/temp_dir.h"
#include "support/ui/widget_lookup.h"
#include "support/ui/recording_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Gives the item texts in the order the list shows them; a caller that does not care about the
// order has to sort them.
QStringList listed(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}

} // namespace

class TstProjectWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    // Declared after dir, so on destruction the state goes before the folder it works in.
    std::unique_ptr<AppState> state;
    RecordingDialogs dialogs;

private slots:
    // Qt Test calls this before each test function and again before each data row, so a folder
    // made for one row cannot disturb another. The recorder is a plain member that lives through
    // the whole run, hence the explicit clear.
    void init()
    {
        dir = std::make_unique<TempDir>();
        state = std::make_unique<AppState>();
        start_workspace(*state, dir->path());
        dialogs.clear();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // width 0: size not fixed
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // The texts are kept as plain C strings here and become QString when the rows are added.
        // An empty text on the edit field or the list is only a filler, because controls()
        // compares text for labels and buttons alone.
        const struct {
            const char* window;
            const char* name;
            QRect rect;
            const char* text;
            const char* hint;
        } rows[] = {
            {"new", "L_SW_Code", {16, 8, 0, 0}, "SW40918", ""},
            {"new", "L_SW_Desc", {16, 42, 0, 0}, "Create New Configuration", ""},
            {"new", "Label1", {16, 70, 0, 0}, "Name of the new Configuration", ""},
            {"new", "E_New_Proj", {16, 94, 297, 21}, "", "Insert here the name of new configuration"},
            {"new", "Btn_OK", {85, 6, 110, 28}, "OK", "Confirm the Name of new Configuration"},
            {"new", "Btn_Cancel", {203, 6, 110, 28}, "Cancel", "Cancel the New Configuration"},
            {"open", "L_SW_Code", {16, 8, 0, 0}, "SW40918", ""},
            {"open", "L_SW_Desc", {16, 42, 0, 0}, "Open an Existing Configuration", ""},
            {"open", "Label1", {16, 70, 0, 0}, "List of Avaliable Configurations", ""},
            {"open", "ListBox1", {16, 94, 0, 0}, "", "Select from this list the configuration to open"},
            {"open", "Btn_OK", {123, 6, 110, 28}, "OK", "Open the Selected Configuration"},
            {"open", "Btn_Cancel", {241, 6, 110, 28}, "Cancel", "Cancel open of Configuration"},
        };
        // Both windows have controls with the same names, so the window goes into the tag, as in
        // "new Btn_OK" and "open Btn_OK". newRow copies the tag, so the temporary string may die
        // after the statement.
        for (const auto& r : rows)
            QTest::newRow((std::string(r.window) + " " + r.name).c_str())
                << r.window << r.name << r.rect << QString::fromUtf8(r.text) << QString::fromUtf8(r.hint);
    }
    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        std::unique_ptr<ConfiguratorWindow> w;
        if (window == "new") w = std::make_unique<TFNew_Project>(*state, dialogs);
        else w = std::make_unique<TFOpenConf>(*state);
        QWidget* control = child<QWidget>(w.get(), name);
        // pos() counts from the control's parent widget, not from the window, so the small y of 6
        // for the buttons is relative to whatever holds them.
        QCOMPARE(control->pos(), geometry.topLeft());
        // Only rows with a real size are held to it: E_New_Proj must be 297 by 21, while a label
        // at {16, 8, 0, 0} is checked for its position alone.
        if (geometry.width() > 0) QCOMPARE(control->size(), geometry.size());
        // The casts give null for other kinds of control, which skips the text check for the edit
        // field and the list; their tooltip is still compared.
        if (auto* l = qobject_cast<QLabel*>(control)) QCOMPARE(l->text(), text);
        if (auto* b = qobject_cast<QPushButton*>(control)) QCOMPARE(b->text(), text);
        QCOMPARE(control->toolTip(), hint);
    }

    void window_frames()
    {
        TFNew_Project create(*state, dialogs);
        QCOMPARE(create.size(), QSize(331, 162));
        // The title is compared with the entry in the language table rather than a literal, so
        // rewording the entry does not break this test.
        QCOMPARE(create.windowTitle(), QString::fromStdString(state->text(100)));
        TFOpenConf open(*state);
        QCOMPARE(open.size(), QSize(377, 351 + 118)); // the recent projects below the list
        QCOMPARE(open.windowTitle(), QString::fromStdString(state->text(200)));
    }

    void enter_in_the_name_field_is_ok_data()
    {
        QTest::addColumn<QString>("name");
        // The number of the text expected as the error message.
        QTest::addColumn<int>("message"); // 0: created
        QTest::newRow("empty") << "" << 107;
        QTest::newRow("exists in another case") << "BOAT" << 106;
        QTest::newRow("backslash") << "a\\b" << 105;
        QTest::newRow("escape") << "../x" << 105;
        QTest::newRow("blanks only") << "   " << 105;
        QTest::newRow("good") << "Ship 2" << 0;
    }
    void enter_in_the_name_field_is_ok()
    {
        QFETCH(QString, name);
        QFETCH(int, message);
        // Made for every row, but only "BOAT" collides with it, which shows that existing names
        // are compared without regard to case.
        fs::create_directories(*dir / "PROJECTS" / "boat");
        TFNew_Project create(*state, dialogs);
        create.show();
        auto* edit = child<QLineEdit>(&create, "E_New_Proj");
        edit->setText(name);
        // Return is sent to the edit field itself, so the test covers confirming without touching
        // the OK button.
        QTest::keyClick(edit, Qt::Key_Return);
        if (message == 0) {
            QCOMPARE(create.result(), int(QDialog::Accepted));
            QVERIFY(!create.isVisible());
            QVERIFY(dialogs.shown.empty());
            // Creating a project makes its folder along with a bin folder inside, and leaves the
            // new project as the open one.
            QVERIFY(fs::is_directory(*dir / "PROJECTS" / name.toStdString() / "bin"));
            QCOMPARE(state->Proj_Path, *dir / "PROJECTS" / name.toStdString());
        } else {
            QVERIFY(create.isVisible());
            // A refused name's reason follows on a second line.
            QCOMPARE(dialogs.errors().size(), 1);
            // Keeps only the part before the first line break, so one comparison serves messages
            // with and without a reason.
            QCOMPARE(dialogs.errors().front().section('\n', 0, 0), QString::fromStdString(state->text(message)));
            QVERIFY(!state->project_open());
            // From PROJECTS the name "../x" would lead to x directly in the temporary folder, so
            // nothing may appear there.
            QVERIFY(!fs::exists(*dir / "x"));
        }
    }

    void a_refused_name_says_why_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("colon") << "C:Boat" << "A name cannot contain ':'";
        QTest::newRow("leading dot") << ".boat" << "A name cannot start with '.'";
        QTest::newRow("trailing blank") << "Boat " << "A name cannot end with a blank";
        QTest::newRow("control") << "Bo\tat" << "A name cannot contain control characters";
    }
    // Confirms with the button instead of the Return key, and compares the whole list of errors,
    // so a second message would fail the test too.
    void a_refused_name_says_why()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TFNew_Project create(*state, dialogs);
        create.show();
        child<QLineEdit>(&create, "E_New_Proj")->setText(name);
        QTest::mouseClick(child<QPushButton>(&create, "Btn_OK"), Qt::LeftButton);
        QVERIFY(create.isVisible());
        QCOMPARE(dialogs.errors(), QStringList{QStringLiteral("Error! Name project is not valid\n") + reason});
    }

    // The same dialog object is shown twice. Cancel only hides it, so the typed text would still
    // be there if showing did not clear the field.
    void showing_forgets_the_typed_name()
    {
        TFNew_Project create(*state, dialogs);
        create.show();
        auto* edit = child<QLineEdit>(&create, "E_New_Proj");
        edit->setText("half typed");
        QTest::mouseClick(child<QPushButton>(&create, "Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(create.result(), int(QDialog::Rejected));
        create.show();
        QVERIFY(edit->text().isEmpty());
        QVERIFY(dialogs.shown.empty());
    }

    void open_list_preselects_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("open_folder"); // as Proj_Path names it; empty: none open
        QTest::addColumn<QString>("selected");    // empty: nothing selected
        // The selection takes the folder's own spelling, "Alpha", not the "alpha" that Proj_Path
        // holds.
        QTest::newRow("open project in another case") << QStringList{"beta", "Alpha"} << "alpha" << "Alpha";
        // With no folder matching the open project, the selection falls to an entry that does
        // exist.
        QTest::newRow("open project deleted") << QStringList{"Gamma"} << "Deleted" << "Gamma";
        QTest::newRow("none open") << QStringList{"Gamma"} << "" << "Gamma";
        QTest::newRow("empty list") << QStringList{} << "alpha" << "";
    }
    void open_list_preselects()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, open_folder);
        QFETCH(QString, selected);
        for (const QString& f : folders) fs::create_directories(*dir / "PROJECTS" / f.toStdString());
        // Neither this file nor the hidden folder may be listed. In the "empty list" row they are
        // all that PROJECTS holds, so the list has to stay empty.
        spit(*dir / "PROJECTS" / "notes.txt", "a file is no project");
        fs::create_directories(*dir / "PROJECTS" / ".hidden");
        if (!open_folder.isEmpty()) state->Proj_Path = state->Path_Projects / open_folder.toStdString();
        TFOpenConf open(*state);
        open.show();
        auto* list = child<QListWidget>(&open, "ListBox1");
        QStringList names = listed(list);
        // Both sides are sorted, so the test makes no claim about the order on screen.
        names.sort();
        QStringList expected = folders;
        expected.sort();
        QCOMPARE(names, expected);
        // Name_Conf is already set by showing the window, before any click.
        QCOMPARE(open.Name_Conf, selected);
        if (selected.isEmpty()) QVERIFY(list->selectedItems().isEmpty());
        else QCOMPARE(list->selectedItems().value(0)->text(), selected);
    }

    void list_is_read_again_and_a_click_chooses()
    {
        fs::create_directories(*dir / "PROJECTS" / "One");
        TFOpenConf open(*state);
        open.show();
        auto* list = child<QListWidget>(&open, "ListBox1");
        QCOMPARE(list->count(), 1);
        // Hiding and showing again is what makes the window read the folders anew; the list widget
        // stays the same object, so the pointer remains good.
        open.hide();
        fs::create_directories(*dir / "PROJECTS" / "Two");
        open.show();
        QCOMPARE(list->count(), 2);
        // Finds the row of "Two" without assuming an order for the entries.
        const int other = list->item(0)->text() == "Two" ? 0 : 1;
        // Item rectangles are in viewport coordinates, and the viewport is the widget that
        // receives the mouse, so the click goes there and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(other)).center());
        QCOMPARE(open.Name_Conf, QStringLiteral("Two"));
        QTest::mouseClick(child<QPushButton>(&open, "Btn_OK"), Qt::LeftButton);
        QCOMPARE(open.result(), int(QDialog::Accepted));
    }

    // The projects opened lately that still exist, the last first; a click
    // chooses one, a double click opens it.
    void recent_projects_are_offered()
    {
        for (const char* name : {"One", "Two", "Three"}) fs::create_directories(state->Path_Projects / name);
        // Of these three, "gone" has no folder and drops out, and "three" must find the folder
        // "Three" in spite of its case, which leaves two entries.
        state->Conf_Settings.recent_projects = {"three", "gone", "One"};
        TFOpenConf open(*state);
        open.show();
        auto* recent = child<QListWidget>(&open, "LB_Recent");
        // Under the list, as wide as it.
        QCOMPARE(recent->x(), child<QListWidget>(&open, "ListBox1")->x());
        QCOMPARE(recent->width(), child<QListWidget>(&open, "ListBox1")->width());
        QCOMPARE(recent->count(), 2);
        QCOMPARE(recent->item(0)->text(), QStringLiteral("Three")); // as the folder is spelt
        QCOMPARE(recent->item(1)->text(), QStringLiteral("One"));
        // Choosing a recent project must also move the main list to it, so both lists agree with
        // Name_Conf.
        recent->setCurrentRow(1);
        QCOMPARE(open.Name_Conf, QStringLiteral("One"));
        QCOMPARE(child<QListWidget>(&open, "ListBox1")->currentItem()->text(), QStringLiteral("One"));
        // Row 1 is still current while the signal carries item 0, so the result "Three" shows that
        // the double-clicked item decides, not the current row.
        emit recent->itemDoubleClicked(recent->item(0));
        QCOMPARE(open.result(), int(QDialog::Accepted));
        QCOMPARE(open.Name_Conf, QStringLiteral("Three"));
    }

    void open_list_follows_a_resize()
    {
        TFOpenConf open(*state);
        open.show();
        auto* list = child<QListWidget>(&open, "ListBox1");
        auto* ok = child<QPushButton>(&open, "Btn_OK");
        const QSize list_before = list->size();
        // mapTo turns the button's place into window coordinates. The distance from its left edge
        // to the window's right edge must survive the resize: a window 100 wider means a button
        // 100 further right.
        const int ok_from_right = open.width() - ok->mapTo(&open, QPoint(0, 0)).x();
        open.resize(open.width() + 100, open.height() + 60);
        QCOMPARE(list->size(), list_before + QSize(100, 60));
        QCOMPARE(open.width() - ok->mapTo(&open, QPoint(0, 0)).x(), ok_from_right);
    }
};

QTEST_MAIN(TstProjectWindows)
#include "tst_project_windows.moc"
