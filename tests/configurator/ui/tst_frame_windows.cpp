/*
 * Drives the receive and transmit frame list windows through their real widgets over a temporary
 * project folder, with dialogs that record what is said and give prepared answers. A test prepares
 * the file, settings or answers, shows the window, which loads the stored list, edits by grid
 * calls, keys or mouse, and checks cells, dialogs and the written file. Two counts run side by
 * side: the grid has headers in row 0 and row numbers in column 0, so its data starts at 1, while
 * the QTableWidget beneath counts data from 0. Answers must be set before the click that asks.
 */
#include "configurator/editors/frame_list.h"
#include "configurator/editors/ui/frame_window_size.h"
#include "configurator/editors/ui/pgn_cell_hints.h"
#include "configurator/editors/ui/table_widget_grid.h"
#include "configurator/pgn/pgn_fixture.h"
#include "configurator/editors/ui/tf_receive_nmea2000_frame.h"
#include "configurator/editors/ui/tf_transmit_nmea2000_frame.h"
#include "configurator/shell/app_state.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

// What follows the root element in a written file; tests that compare the whole file append it.
const std::string kComment = "<!--SW_VERSION = 1.000-->";
const QString kDiscard = QStringLiteral("Do you want to exit without saving changes?");
// Fits a list that ends at row 2, so a test expecting it must leave the first cell of row 3 blank.
const QString kRowsAfterRow2 =
    QStringLiteral("Rows after row 2 are not part of the list and will be discarded. Continue?");

// One window of either kind over a fresh project folder.
struct Fixture {
    // Members are destroyed in reverse order, so the window goes before the state and dialogs it
    // refers to, and the folder goes last.
    TempDir dir;
    AppState state;
    RecordingDialogs dialogs;
    std::unique_ptr<FrameListWindow> window;
    bool receive;

    // The list kind is stored before the body runs, which then picks the window class by it. File
    // paths are set before the window is built, and nothing is shown yet, so a test can still put
    // a file in place for show() to load.
    explicit Fixture(bool receive_list) : receive(receive_list)
    {
        state.Lang_Table.Default_Lang_Table();
        state.Proj_Path = dir.path();
        state.Set_Files();
        if (receive)
            window = std::make_unique<TFReceive_NMEA2000_Frame>(state, dialogs);
        else
            window = std::make_unique<TFTransmit_NMEA2000_Frame>(state, dialogs);
    }
    const fs::path& file() const { return receive ? state.File_Receive : state.File_Transmit; }
    QTableWidget* sga() const { return window->findChild<QTableWidget*>(QStringLiteral("sga")); }
    TableWidgetGrid& grid() const { return window->grid(); }
    // Finds the button by its object name, which must exist, and clicks it within the call, so the
    // window's reaction and its dialogs are over when this returns.
    void click(const char* name) const { window->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    // Row 0 gives the headers and column 0 the row numbers; frames are in rows 1 to 30.
    std::string cell(int r, int c) const { return grid().cell(r, c); }
    // Row r of the table filled with a frame that passes the check.
    void fill_valid(int r, const std::string& mnemonic) const
    {
        // Writes three or four cells and leaves the others as they are: text that a stored row
        // already had in another column stays there.
        if (receive) {
            for (auto [c, t] : std::vector<std::pair<int, std::string>>{{1, "129029"}, {2, "0"}, {10, mnemonic}})
                grid().set_cell(r, c, t);
        } else {
            for (auto [c, t] : std::vector<std::pair<int, std::string>>{{1, "3"}, {2, "127250"}, {3, "0"}, {8, mnemonic}})
                grid().set_cell(r, c, t);
        }
    }
    int mnemonic_col() const { return receive ? 10 : 8; }
    // Grid counts go down by one for the table's own: grid cell 4,3 is item 3,2. The point is in
    // viewport coordinates, so the click must go to sga()->viewport().
    QPoint cell_centre(int r, int c) const { return sga()->visualItemRect(sga()->item(r - 1, c - 1)).center(); }
    QPoint header_centre(int c) const
    {
        // The section position already takes horizontal scrolling into account and belongs to the
        // header's viewport, not to the table's.
        QHeaderView* h = sga()->horizontalHeader();
        return QPoint(h->sectionViewportPosition(c - 1) + h->sectionSize(c - 1) / 2, h->height() / 2);
    }
};

// Shared by the tests that differ only in the kind of list. Qt Test runs such a test once per row,
// and its QFETCH must name the column as it is named here.
void add_kind_column()
{
    QTest::addColumn<bool>("receive");
    QTest::newRow("receive") << true;
    QTest::newRow("transmit") << false;
}

} // namespace

class TstFrameWindows : public QObject {
    Q_OBJECT

private slots:
    void looksAsDesigned_data() { add_kind_column(); }
    void looksAsDesigned()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        f.window->show();
        QTableWidget* sga = f.sga();
        const int cols = receive ? 10 : 8;
        QCOMPARE(sga->rowCount(), 30);
        QCOMPARE(sga->columnCount(), cols);
        QCOMPARE(f.grid().row_count(), 31);
        // At least as designed; wider where the screen lets every column show.
        QVERIFY(f.window->width() >= std::min(receive ? 848 : 780, f.window->screen()->availableGeometry().width() - 16));
        QCOMPARE(f.window->windowTitle(), receive ? QStringLiteral("Receive NMEA 2000 Frames")
                                                  : QStringLiteral("Transmit NMEA 2000 Frames"));
        QCOMPARE(f.cell(0, 0), std::string("N\xC2\xB0"));
        QVERIFY(!f.grid().corner()->font().bold());
        QCOMPARE(f.cell(0, 1), std::string(receive ? "PGN" : "Priority"));
        QCOMPARE(f.cell(0, cols), std::string("Mnemonic"));
        QVERIFY(sga->horizontalHeaderItem(0)->font().bold());
        QCOMPARE(f.window->Hint_Tab.size(), cols);
        QCOMPARE(sga->horizontalHeaderItem(0)->toolTip(),
                 receive ? QStringLiteral("Insert the PGN of NMEA 2000 frame with Data Page (from 0x00000 to 0x1FFFF)")
                         : QStringLiteral("Insert the Priority of NMEA 2000 frame with Data Page (from 0 to 7)"));
        QVERIFY(sga->item(0, 0)->toolTip().isEmpty());
        QCOMPARE(sga->columnWidth(0), 65);
        QVERIFY(sga->columnWidth(cols - 1) >= (receive ? 84 : 210)); // the last column stretches
        QVERIFY(sga->horizontalHeader()->stretchLastSection());
        QCOMPARE(sga->verticalHeader()->width(), 40);
        QCOMPARE(sga->rowHeight(5), 21);
        QCOMPARE(sga->horizontalHeader()->height(), 21);
        // The first and last columns differ in colour; items count from 0, so this is grid row 4.
        QCOMPARE(sga->item(3, 0)->background().color(), QColor(0xE0, 0xFA, 0xFE));
        QCOMPARE(sga->item(3, cols - 1)->background().color(), QColor(Qt::white));
        QCOMPARE(f.cell(30, 0), std::string("30"));
        const auto* paste = f.window->findChild<QPushButton*>(QStringLiteral("Btn_PasteRow"));
        QCOMPARE(paste->geometry(), QRect(606, 6, 110, 28));
        QCOMPARE(paste->text(), QStringLiteral("&Paste Row")); // with its access key
        QCOMPARE(paste->toolTip(), QStringLiteral("Paste the Copied Fields in the Selected Row"));
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(), f.window->windowTitle());
    }

    // A ticked and an unticked box are drawn in the middle of their cells:
    // the drawn pixels' box has the cell's centre, whatever the column width.
    void checkBoxesSitInTheMiddleOfTheirCells_data() { add_kind_column(); }
    void checkBoxesSitInTheMiddleOfTheirCells()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const int col = receive ? 3 : 4; // Transport Protocol, On Request: check-box columns
        // Row 1 gets the ticked box and row 2 keeps the unticked one it starts with, so the loop
        // covers both drawings.
        f.grid().set_cell(1, col, "Y");
        f.sga()->setCurrentCell(5, 0); // selection and focus away from the cells looked at
        for (int row = 1; row <= 2; ++row) {
            // Two pixels are cut from each side to keep the cell's border out of the picture; its
            // corner pixel then counts as the background.
            const QRect cell = f.sga()->visualItemRect(f.sga()->item(row - 1, col - 1)).adjusted(2, 2, -2, -2);
            const QImage picture = f.sga()->viewport()->grab(cell).toImage();
            const QRgb background = picture.pixel(0, 0);
            QRect drawn;
            // Grows a rectangle over the pixels that differ from the background. Uniting the empty
            // QRect with a pixel gives just that pixel, so no start value is needed.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixel(x, y) != background) drawn |= QRect(x, y, 1, 1);
            QVERIFY2(!drawn.isEmpty(), "no check box drawn");
            // QRect::center() rounds to whole pixels: in a picture 40 wide it is x = 19. One pixel
            // of difference either way is therefore accepted.
            const QPoint off = drawn.center() - QRect(QPoint(0, 0), picture.size()).center();
            QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
                     qPrintable(QString("row %1: box %2,%3 %4x%5 in a %6x%7 cell").arg(row).arg(drawn.x()).arg(drawn.y())
                                    .arg(drawn.width()).arg(drawn.height()).arg(picture.width()).arg(picture.height())));
        }
    }

    void setLangRenamesHeadersAndKeepsCells()
    {
        Fixture f(true);
        f.window->show();
        f.fill_valid(1, "kept");
        const fs::path lng = f.dir / "Italiano.lng";
        // Three strings suffice: a header, its hint and a button text. They are loaded into the
        // state after the window was shown, and Set_Lang then brings them to the widgets.
        spit(lng, "STR0507 = PGN it\nSTR0527 = suggerimento\nSTR0526 = Incolla\n");
        f.state.Lang_Table.Load_Lang_File(lng);
        f.window->Set_Lang();
        QCOMPARE(f.cell(0, 1), std::string("PGN it"));
        // Relabelling must replace the hints and not append to them, which would give 20.
        QCOMPARE(f.window->Hint_Tab.size(), 10);
        QCOMPARE(f.window->Hint_Tab[0], QStringLiteral("suggerimento"));
        QCOMPARE(f.sga()->horizontalHeaderItem(0)->toolTip(), QStringLiteral("suggerimento"));
        QCOMPARE(f.window->findChild<QPushButton*>(QStringLiteral("Btn_PasteRow"))->text(), QStringLiteral("Incolla"));
        // Set_Lang rewrites the header row, while the typed text and the row number in column 0
        // must stand.
        QCOMPARE(f.cell(1, 10), std::string("kept"));
        QCOMPARE(f.cell(1, 0), std::string("1"));
    }

    void emptyTableWritesARootWithoutChildren_data() { add_kind_column(); }
    void emptyTableWritesARootWithoutChildren()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        f.window->show();
        f.click("Btn_OK");
        QVERIFY(f.dialogs.shown.empty());
        QVERIFY(!f.window->isVisible());
        // Both kinds of list are written with the root name ReceiveNMEA2000, so the expected text
        // does not depend on receive. There was no file before, so OK creates one even for an
        // empty list.
        QCOMPARE(slurp(f.file()), "<ReceiveNMEA2000/>" + kComment);
    }

    void storedListRoundTripsAndEndsAtABlankKeyCell_data() { add_kind_column(); }
    void storedListRoundTripsAndEndsAtABlankKeyCell()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        FrameList stored(receive ? receive_schema() : transmit_schema());
        // The first cell gets a blank before the 7 to show that loading keeps spaces. The others
        // get x and row times column, so cell 2,4 must read x8 and cell 1,2 must read x2.
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= stored.columns(); ++c) stored.set_cell(r, c, c == 1 ? " 7" : "x" + std::to_string(r * c));
        spit(f.file(), frame_list_bytes(stored));
        f.window->show();
        QCOMPARE(f.cell(2, 1), std::string(" 7"));
        QCOMPARE(f.cell(2, 4), std::string("x8"));
        // Cancel after editing asks; Yes closes, and the next showing shows the file again.
        f.grid().set_cell(1, 2, "edited");
        f.dialogs.answers = {true};
        f.click("Btn_Cancel");
        QCOMPARE(f.dialogs.questions(), QStringList{kDiscard});
        QVERIFY(!f.window->isVisible());
        f.dialogs.clear();
        f.window->show();
        QCOMPARE(f.cell(1, 2), std::string("x2"));

        f.fill_valid(1, "one");
        f.fill_valid(2, "two");
        // Row 3 is left blank, so the list ends at row 2 and frame four lies beyond it. After Yes
        // the file has two rows, and the new showing has row 4 empty.
        f.fill_valid(4, "four");
        f.dialogs.answers = {true};
        f.click("Btn_OK");
        QCOMPARE(f.dialogs.texts(), QStringList{kRowsAfterRow2});
        f.window->show();
        QCOMPARE(f.cell(2, f.mnemonic_col()), std::string("two"));
        QCOMPARE(f.cell(4, f.mnemonic_col()), std::string(""));
        QCOMPARE(f.window->current_list().used_rows(), 2);
    }

    // Row 3 holds only what does not start a frame (the receive list's
    // Mnemonic, the transmit list's PGN without a Priority): OK asks before
    // rows 3 and 4 are dropped, and No keeps the window and the file as they were.
    void rowsAfterTheListAreDroppedOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("receive");
        QTest::addColumn<bool>("yes");
        QTest::newRow("receive no") << true << false;
        QTest::newRow("receive yes") << true << true;
        QTest::newRow("transmit no") << false << false;
        QTest::newRow("transmit yes") << false << true;
    }
    void rowsAfterTheListAreDroppedOnlyAfterYes()
    {
        QFETCH(bool, receive);
        QFETCH(bool, yes);
        Fixture f(receive);
        // A known file is put in place first, so that after No it can be compared byte for byte.
        spit(f.file(), "<ReceiveNMEA2000/>" + kComment);
        f.window->show();
        f.fill_valid(1, "one");
        f.fill_valid(2, "two");
        if (receive)
            f.grid().set_cell(3, 10, "half typed");
        else
            f.grid().set_cell(3, 2, "127250");
        f.fill_valid(4, "four");
        f.dialogs.answers = {yes};
        f.click("Btn_OK");
        QCOMPARE(f.dialogs.texts(), QStringList{kRowsAfterRow2});
        QCOMPARE(f.window->isVisible(), !yes);
        if (!yes) {
            QCOMPARE(slurp(f.file()), "<ReceiveNMEA2000/>" + kComment);
            QCOMPARE(f.cell(4, f.mnemonic_col()), std::string("four"));
            return;
        }
        // The file is read back apart from the window. last_held_row equal to used_rows shows that
        // the incomplete row 3 went too, not just the frame in row 4.
        const FrameListLoad back = load_frame_list(f.file(), receive ? receive_schema() : transmit_schema());
        QCOMPARE(back.list.used_rows(), 2);
        QCOMPARE(back.list.last_held_row(), 2);
    }

    void okWithoutRowsAfterTheListDoesNotAsk_data() { add_kind_column(); }
    void okWithoutRowsAfterTheListDoesNotAsk()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        f.window->show();
        // With all 30 rows filled the list reaches the end of the table, so no row can lie after
        // it and there is nothing to ask.
        for (int r = 1; r <= 30; ++r) f.fill_valid(r, "m" + std::to_string(r));
        f.click("Btn_OK");
        QVERIFY2(f.dialogs.shown.empty(), qPrintable(f.dialogs.texts().join('|')));
        QVERIFY(!f.window->isVisible());
    }

    void okWithAnErrorWritesNothing_data()
    {
        QTest::addColumn<bool>("receive");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The numbers lie just past each limit: 0x20000 after 0x1FFFF, 256 after 255, 8 after 7.
        // The empty PGN is tried on the transmit list, where the Priority still starts the frame;
        // on the receive list an empty PGN would end the list instead.
        QTest::newRow("receive pgn") << true << 1 << "0x20000" << "Error in row 3!! PGN must be between 0x00000 and 0x1FFFF";
        QTest::newRow("receive source") << true << 2 << "256" << "Error in row 3!! Source Address must be between 0 and 255";
        QTest::newRow("transmit priority") << false << 1 << "8" << "Error in row 3!! Priority must be between 0 and 7";
        QTest::newRow("transmit pgn") << false << 2 << "" << "Error in row 3!! PGN must be between 0x00000 and 0x1FFFF";
    }
    void okWithAnErrorWritesNothing()
    {
        QFETCH(bool, receive);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Fixture f(receive);
        f.window->show();
        // Rows 1 and 2 stay correct, so the message must name row 3, and the missing file shows
        // that the good rows were not written on their own.
        for (int r = 1; r <= 3; ++r) f.fill_valid(r, "m");
        f.grid().set_cell(3, column, value.toStdString());
        f.click("Btn_OK");
        QCOMPARE(f.dialogs.errors(), QStringList{message});
        QVERIFY(f.window->isVisible());
        QVERIFY(!fs::exists(f.file()));
    }

    void deleteAsksWithTheRowNumber_data() { add_kind_column(); }
    void deleteAsksWithTheRowNumber()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        f.window->show();
        for (int r = 1; r <= 3; ++r) f.fill_valid(r, "row" + std::to_string(r));
        f.grid().set_current(2, 3);
        // The first click gets No and the second Yes, so the row must survive the first.
        f.dialogs.answers = {false, true};
        f.click("Btn_DelRow");
        QCOMPARE(f.dialogs.questions(), QStringList{QStringLiteral("Are you sure to delete the Row number 2")});
        QCOMPARE(f.cell(2, f.mnemonic_col()), std::string("row2"));
        f.click("Btn_DelRow");
        QCOMPARE(f.cell(2, f.mnemonic_col()), std::string("row3"));
        // Row 3 moved up and left its old place blank, while the row numbers in column 0 stay put.
        QCOMPARE(f.cell(3, 1), std::string(""));
        QCOMPARE(f.cell(2, 0), std::string("2"));
    }

    void insertMovesRowsDownWithoutAQuestion()
    {
        Fixture f(true);
        f.window->show();
        f.fill_valid(1, "first");
        // Row 30 is filled because the insert pushes it off the end: the blank row 29 takes its
        // place and last is gone, without a question.
        f.fill_valid(30, "last");
        f.grid().set_current(1, 1);
        f.click("Btn_InsRow");
        QVERIFY(f.dialogs.shown.empty());
        QCOMPARE(f.cell(1, 1), std::string(""));
        QCOMPARE(f.cell(2, 10), std::string("first"));
        QCOMPARE(f.cell(30, 10), std::string(""));
    }

    void copyAndPaste_data() { add_kind_column(); }
    void copyAndPaste()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        f.window->show();
        f.fill_valid(1, "source");
        f.fill_valid(2, "used");
        f.grid().set_current(1, 1);
        f.click("Btn_PasteRow");
        QCOMPARE(f.dialogs.errors(), QStringList{QStringLiteral("Error!!! Copy a valid row before Paste it")});
        f.dialogs.clear();

        f.click("Btn_CopyRow");
        QVERIFY(f.window->Do_Copy);
        // Row 5 holds a tick alone, which does not count as used: no question comes, and the blank
        // of the copied row replaces the tick.
        f.grid().set_current(5, 2);
        f.grid().set_cell(5, receive ? 3 : 4, "Y"); // ticks alone leave the row free
        f.click("Btn_PasteRow");
        QVERIFY(f.dialogs.shown.empty());
        QCOMPARE(f.cell(5, f.mnemonic_col()), std::string("source"));
        QCOMPARE(f.cell(5, receive ? 3 : 4), std::string(""));

        f.grid().set_current(2, 1);
        // Row 2 holds a frame, so paste asks first; No leaves it and Yes overwrites it.
        f.dialogs.answers = {false, true};
        f.click("Btn_PasteRow");
        QCOMPARE(f.dialogs.questions(),
                 QStringList{QStringLiteral("Row Already used. Do you want to overwrite the values?")});
        QCOMPARE(f.cell(2, f.mnemonic_col()), std::string("used"));
        f.click("Btn_PasteRow");
        QCOMPARE(f.cell(2, f.mnemonic_col()), std::string("source"));

        // A new showing forgets the copy, though the clipboard still holds it.
        f.window->hide();
        // The copied row lives in the state and outlasts the showing, but a window has to copy
        // again after it is shown anew, so paste is refused although SL_Copy_Row is filled.
        f.window->show();
        f.dialogs.clear();
        f.click("Btn_PasteRow");
        QCOMPARE(f.dialogs.errors(), QStringList{QStringLiteral("Error!!! Copy a valid row before Paste it")});
        QVERIFY(!f.state.SL_Copy_Row.empty());
    }

    void clipboardOfTheOtherListHasTheWrongWidth()
    {
        Fixture f(false);
        // Both windows share one state and so one copied row: the transmit list puts a row of 8
        // columns there, while the receive list has 10.
        TFReceive_NMEA2000_Frame receive(f.state, f.dialogs);
        f.window->show();
        f.fill_valid(1, "tx");
        f.click("Btn_CopyRow");
        receive.show();
        // Set after show(), since a new showing forgets an earlier copy. Without it the message
        // for nothing copied would come instead of the one about the width.
        receive.Do_Copy = true; // as if this window had copied too
        receive.Btn_PasteRowClick();
        QCOMPARE(f.dialogs.errors(),
                 QStringList{QStringLiteral("Error in the Copy values!!! Copy a valid row before Paste it")});
    }

    void checkCellsToggleOnClickAndSpace()
    {
        Fixture f(true);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTableWidget* sga = f.sga();
        // A blank cell becomes Y at the first click and N, not blank, at the second; the check
        // state of the item must follow the text.
        QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, f.cell_centre(4, 3));
        QCOMPARE(f.cell(4, 3), std::string("Y"));
        QCOMPARE(sga->item(3, 2)->checkState(), Qt::Checked);
        QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, f.cell_centre(4, 3));
        QCOMPARE(f.cell(4, 3), std::string("N"));
        QCOMPARE(sga->item(3, 2)->checkState(), Qt::Unchecked);
        f.grid().set_current(4, 8);
        QTest::keyClick(sga, Qt::Key_Space);
        QCOMPARE(f.cell(4, 8), std::string("Y"));
        // A text cell is typed into, not ticked.
        QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, f.cell_centre(4, 1));
        QCOMPARE(f.cell(4, 1), std::string(""));
    }

    void enterJumpsWhenTheSwitchIsOn()
    {
        Fixture f(false);
        f.window->show();
        QTableWidget* sga = f.sga();
        // Column 8 is the last of the transmit list, so the jump goes to column 1 of the next row,
        // and from row 30 round to row 1. The setting is changed while the window is open and
        // takes effect at the next key.
        f.grid().set_current(5, 8);
        QTest::keyClick(sga, Qt::Key_Return);
        QCOMPARE(f.grid().current_row(), 5); // switch off: the table's own Enter
        QCOMPARE(f.grid().current_col(), 8);

        f.state.Conf_Settings.enable_jump_field_tables = true;
        QTest::keyClick(sga, Qt::Key_Return);
        QCOMPARE(f.grid().current_row(), 6);
        QCOMPARE(f.grid().current_col(), 1);
        f.grid().set_current(30, 8);
        // Key_Enter is the keypad's key and Key_Return the main one; both must jump.
        QTest::keyClick(sga, Qt::Key_Enter);
        QCOMPARE(f.grid().current_row(), 1);
        QCOMPARE(f.grid().current_col(), 1);

        // Enter in an open editor stores the text and moves on.
        sga->editItem(sga->item(0, 0));
        // While open, the editor is a child of the viewport. It stands at grid cell 1,1, where the
        // last jump ended. Return goes to the editor and not to the table, so the jump must work
        // from there too.
        auto* editor = sga->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("6"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f.cell(1, 1), std::string("6"));
        QCOMPARE(f.grid().current_col(), 2);
    }

    void autoSizeOnHeaderClicks_data() { add_kind_column(); }
    void autoSizeOnHeaderClicks()
    {
        QFETCH(bool, receive);
        Fixture f(receive);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTableWidget* sga = f.sga();
        const int col = f.mnemonic_col();
        // Sixty wide letters need more than the column has, so a fitted column must come out
        // wider.
        f.grid().set_cell(3, col, std::string(60, 'W'));
        const int before = sga->columnWidth(col - 1);
        // The receive list reacts to a double click on the header, the transmit list to a single
        // one.
        const auto click = [&](QWidget* target, QPoint at) {
            if (receive)
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
        };
        // Three clicks keep the conditions apart: setting off, setting on but in the body, setting
        // on and on the header. The first two must leave the width as it was, so the growth can
        // come from the last one alone.
        click(sga->horizontalHeader()->viewport(), f.header_centre(col)); // switch off
        QCOMPARE(sga->columnWidth(col - 1), before);
        f.state.Conf_Settings.Double_Click_Auto_Size = true;
        click(sga->viewport(), f.cell_centre(3, col)); // a body cell
        QCOMPARE(sga->columnWidth(col - 1), before);
        click(sga->horizontalHeader()->viewport(), f.header_centre(col));
        QVERIFY2(sga->columnWidth(col - 1) > before, qPrintable(QString::number(sga->columnWidth(col - 1))));
    }

    void malformedFileIsKeptAsideAndReplacedOnOk()
    {
        Fixture f(true);
        // The row element is never closed, so the text is not well-formed XML.
        const std::string broken = "<ReceiveNMEA2000><row PGN=\"1\"></ReceiveNMEA2000>";
        spit(f.file(), broken);
        f.window->show();
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY(f.dialogs.errors()[0].contains(QStringLiteral("Receive_NMEA_2000_Frames.xml.unreadable-")));
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.cell(1, 1), std::string(""));
        f.fill_valid(1, "new");
        f.click("Btn_OK");
        QVERIFY(!f.window->isVisible());
        int kept = 0;
        // Looked for after OK has written the new list, so the kept copy must have survived that.
        // rfind with position 0 tests whether the name starts with the prefix; the rest of the
        // name is left open.
        for (const auto& e : fs::directory_iterator(f.dir.path()))
            if (e.path().filename().string().rfind("Receive_NMEA_2000_Frames.xml.unreadable-", 0) == 0) {
                ++kept;
                QCOMPARE(slurp(e.path()), broken);
            }
        QCOMPARE(kept, 1);
        QVERIFY(slurp(f.file()).find("Mnemonic=\"new\"") != std::string::npos);
    }

    void writeFailureKeepsTheWindowOpen()
    {
        Fixture f(false);
        fs::create_directory(f.file()); // a folder where the file must go
        f.window->show();
        // Drops whatever showing said about the folder, so that the one error counted below comes
        // from OK.
        f.dialogs.clear();
        f.fill_valid(1, "m");
        f.click("Btn_OK");
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY(f.window->isVisible());
        QVERIFY(fs::is_directory(f.file()));
    }

    // Declared here because Qt Test runs the private slots of the class; the bodies follow after
    // it. A _data slot must keep the name of its test, or the test runs without its rows.
    void discardAsks_data();
    void discardAsks();
    void deleteCopyAndPasteKeys();
    void pasteRefusesTheExcessByName();
    void singleFrameCellsAreGreyedAndMarked();
    void openingSizeFitsTheScreen();
    void adviceIsReadableAndSummed();

    void hostileFilesOpenWithinThirtyRows()
    {
        Fixture f(true);
        std::string many = "<R>";
        // PGN starts at 0, so row 30 shows 29. The rows carry a source address too, and those kept
        // pass the check on OK.
        for (int i = 0; i < 10000; ++i) many += "<row PGN=\"" + std::to_string(i) + "\" SourceAddress=\"0\"/>";
        // The text of 1 MiB sits in the last row, far beyond row 30, so it must not reach the
        // table.
        many += "<row PGN=\"1\" Mnemonic=\"" + std::string(1 << 20, 'm') + "\"/></R>";
        spit(f.file(), many);
        f.window->show();
        QVERIFY(f.dialogs.shown.empty());
        QCOMPARE(f.cell(30, 1), std::string("29"));
        f.click("Btn_OK");
        QVERIFY2(!f.window->isVisible(), qPrintable(f.dialogs.texts().join('|')));
        const std::string written = slurp(f.file());
        QCOMPARE(QByteArray::fromStdString(written).count("<row "), 30); // the rows past 30 are dropped

        // A huge cell within the first 30 rows is shown whole.
        spit(f.file(), "<R><row PGN=\"1\" Mnemonic=\"" + std::string(1 << 20, 'm') + "\"/></R>");
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.cell(1, 10).size(), std::size_t(1) << 20);
        // Forces the huge cell to be painted, since loading it alone would not show that drawing
        // copes with it.
        f.window->grab();

        Fixture g(false);
        // The length 6 is given because the text starts with a zero byte, which would otherwise
        // end the string at once.
        spit(g.file(), std::string("\x00\xff\x01<<<", 6) + std::string(100000, '<'));
        g.window->show();
        QCOMPARE(g.dialogs.errors().size(), 1);
        QVERIFY(g.window->isVisible());
        QCOMPARE(g.cell(1, 1), std::string(""));
    }
};

// Cancel, Escape and the close box ask before changes are dropped; nothing
// changed, nothing asked.
void TstFrameWindows::discardAsks_data()
{
    // change says what is edited, leave how the window is left, and yes the answer given. Where
    // nothing counts as changed, yes plays no part, as no question comes.
    QTest::addColumn<bool>("receive");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("yes");
    QTest::newRow("nothing changed, Cancel") << true << "" << "cancel" << false;
    QTest::newRow("cell, Cancel, No") << true << "cell" << "cancel" << false;
    QTest::newRow("cell, Cancel, Yes") << false << "cell" << "cancel" << true;
    QTest::newRow("deleted row, Escape, No") << false << "delete" << "escape" << false;
    QTest::newRow("tick, close box, Yes") << true << "tick" << "close" << true;
    QTest::newRow("typed back as it was, Escape") << true << "same" << "escape" << false;
}

void TstFrameWindows::discardAsks()
{
    QFETCH(bool, receive);
    QFETCH(QString, change);
    QFETCH(QString, leave);
    QFETCH(bool, yes);
    Fixture f(receive);
    FrameList stored(receive ? receive_schema() : transmit_schema());
    stored.set_cell(1, 1, receive ? "127250" : "3");
    stored.set_cell(1, 2, "1");
    spit(f.file(), frame_list_bytes(stored));
    const std::string before = slurp(f.file());
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    if (change == "cell") f.grid().set_cell(1, 2, "2");
    if (change == "same") {
        // Changed and set back: what counts is the difference from the stored list, not that
        // something was typed.
        f.grid().set_cell(1, 2, "2");
        f.grid().set_cell(1, 2, "1");
    }
    if (change == "delete") {
        // Deleting asks a question of its own. It is answered and cleared here, so that
        // questions() holds just the one from leaving.
        f.dialogs.answers = {true};
        f.grid().set_current(1, 1);
        f.click("Btn_DelRow");
        f.dialogs.clear();
    }
    if (change == "tick") f.grid().toggle_check(1, receive ? 3 : 4);
    const bool changed = !change.isEmpty() && change != "same";
    f.dialogs.answers = {yes};
    if (leave == "cancel") f.click("Btn_Cancel");
    if (leave == "escape") QTest::keyClick(f.window.get(), Qt::Key_Escape);
    if (leave == "close") f.window->close();
    QCOMPARE(f.dialogs.questions(), changed ? QStringList{kDiscard} : QStringList{});
    // The window stays open when there was a change and the answer was No; otherwise it closes.
    // The file must be the same either way, as leaving does not write.
    QCOMPARE(f.window->isVisible(), changed && !yes);
    QCOMPARE(slurp(f.file()), before);
}

// Delete empties the selected cells; Ctrl+C puts them on the clipboard as
// tab-separated text; Ctrl+V pastes such text, here three rows as a
// spreadsheet gives them, at the current cell.
void TstFrameWindows::deleteCopyAndPasteKeys()
{
    Fixture f(true);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.fill_valid(1, "one");
    f.fill_valid(2, "two");
    QTableWidget* sga = f.sga();
    sga->setFocus();
    sga->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true); // rows 1-2, PGN and Source
    QTest::keyClick(sga, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("129029\t0\n129029\t0\n"));
    QTest::keyClick(sga, Qt::Key_Delete);
    QCOMPARE(f.cell(1, 1), std::string(""));
    QCOMPARE(f.cell(2, 2), std::string(""));
    QCOMPARE(f.cell(1, 10), std::string("one")); // outside the selection

    // The lines end in CR LF. The second has an empty third field, so its Y lands in column 4, and
    // the quotes around 130306 are taken off.
    QApplication::clipboard()->setText(QStringLiteral("127250\t1\tY\r\n"
                                                      "129025\t2\t\tY\r\n"
                                                      "\"130306\"\t3\r\n"));
    // With the old selection gone, the current cell 4,1 alone says where the paste starts.
    sga->clearSelection();
    f.grid().set_current(4, 1);
    QTest::keyClick(sga, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(f.dialogs.shown.empty());
    QCOMPARE(f.cell(4, 1), std::string("127250"));
    QCOMPARE(f.cell(4, 3), std::string("Y"));
    QCOMPARE(f.cell(5, 4), std::string("Y"));
    QCOMPARE(f.cell(6, 1), std::string("130306"));
    QCOMPARE(f.cell(6, 2), std::string("3"));
}

// What does not fit, or is text where a number belongs, is refused by name;
// the rest is pasted and nothing already in the list is lost.
void TstFrameWindows::pasteRefusesTheExcessByName()
{
    Fixture f(false);
    f.window->show();
    f.fill_valid(29, "keep");
    // From row 29 and column 6 there is room for two rows and three columns. Five fields in three
    // lines overshoot both ways: 5 - 3 = 2 columns and 3 - 2 = 1 row.
    f.grid().set_current(29, 6);
    // Columns On Timer, Time(ms), Mnemonic, then two too many; three rows from row 29.
    f.window->paste_text(QStringLiteral("Y\tfast\tm29\tx\ty\nN\t100\tm30\n\t\tm31\n"));
    // The refusals come together in one message, which is then searched for each of them.
    QCOMPARE(f.dialogs.errors().size(), 1);
    const QString said = f.dialogs.errors()[0];
    QVERIFY2(said.startsWith(QStringLiteral("Not pasted:")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("2 column(s) beyond the last column")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("1 row(s) beyond row 30")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("row 29, Time(ms): \"fast\" is not a number")), qPrintable(said));
    QCOMPARE(f.cell(29, 6), std::string("Y"));
    // One refused field does not hold back its row: the fields beside fast are pasted, and keep
    // gives way to m29.
    QCOMPARE(f.cell(29, 8), std::string("m29"));
    QCOMPARE(f.cell(29, 1), std::string("3")); // left of the paste: untouched
    QCOMPARE(f.cell(30, 7), std::string("100"));
    QCOMPARE(f.cell(30, 8), std::string("m30"));
}

// Start Byte and Num Bytes are greyed and closed to typing while neither
// Fast Packet nor Transport Protocol is ticked; a value standing there is
// marked as ignored, and the file keeps it.
void TstFrameWindows::singleFrameCellsAreGreyedAndMarked()
{
    Fixture f(true);
    FrameList stored(receive_schema());
    // Columns 5 and 6 are Start Byte and Num Bytes; no box is ticked, so the 4 and the 8 have no
    // effect.
    stored.set_cell(1, 1, "130306");
    stored.set_cell(1, 2, "1");
    stored.set_cell(1, 5, "4");
    stored.set_cell(1, 6, "8");
    spit(f.file(), frame_list_bytes(stored));
    f.window->show();
    // These pointers are used again after the toggle below, so the table must restyle its items in
    // place and not replace them.
    QTableWidgetItem* start = f.sga()->item(0, 4);
    QTableWidgetItem* count = f.sga()->item(0, 5);
    QVERIFY(!(start->flags() & Qt::ItemIsEditable));
    QVERIFY(!(f.sga()->item(10, 5)->flags() & Qt::ItemIsEditable)); // an empty row too
    QCOMPARE(start->background().color(), QColor(0xE4, 0xE4, 0xE4));
    QVERIFY(start->data(kAdviceRole).toBool());
    QVERIFY(count->data(kAdviceRole).toBool());
    QVERIFY2(count->toolTip().contains(QStringLiteral("ignored for a single-frame PGN: tick Fast Packet or Transport Protocol")),
             qPrintable(count->toolTip()));
    // Two cells of one row are marked, and the summary counts them as one advice.
    QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("L_Advice"))->text().contains(QStringLiteral("1 advice")), true);

    f.grid().toggle_check(1, 4); // Fast Packet: the cells count again
    QVERIFY(start->flags() & Qt::ItemIsEditable);
    QCOMPARE(start->background().color(), QColor(0xFF, 0xFF, 0xA8));
    QVERIFY(!start->data(kAdviceRole).toBool());
    // Unticked again, so OK saves with the cells greyed: the ignored values must still reach the
    // file.
    f.grid().toggle_check(1, 4);
    f.click("Btn_OK");
    QVERIFY(slurp(f.file()).find("StartByte=\"4\" NumBytes=\"8\"") != std::string::npos);
}

// 1366 x 768 less a panel: every column of either list in either language
// fits; a smaller screen keeps the window on it.
void TstFrameWindows::openingSizeFitsTheScreen()
{
    const QSize laptop(1366, 740);
    // The arguments are the designed size, the wanted size and the free screen. Height is cut to
    // the screen less 64, so 740 - 64 = 676, and width to the screen less 16, so 800 - 16 = 784. A
    // wanted size below the designed one is raised to it, 800 x 300 to 848 x 337, but the screen
    // limit wins over the design.
    QCOMPARE(frame_window_size({848, 337}, {940, 790}, laptop), QSize(940, 676));
    QCOMPARE(frame_window_size({848, 337}, {800, 300}, laptop), QSize(848, 337));
    QCOMPARE(frame_window_size({848, 337}, {940, 790}, QSize(800, 600)), QSize(784, 536));

    for (const bool receive : {true, false}) {
        Fixture f(receive);
        std::string italian = "Italiano";
        // Loaded before the first show(), so that the opening size is worked out with the Italian
        // texts.
        Load_Language(f.state.Lang_Table, italian, fs::path(ORCH_SOURCE_DIR) / "LANGUAGE");
        f.window->Set_Lang();
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTableWidget* sga = f.sga();
        int columns = 0;
        for (int c = 0; c < sga->columnCount(); ++c) columns += sga->columnWidth(c);
        const QRect room = f.window->screen()->availableGeometry();
        // The row numbers take 40 pixels, so the 80 added leave some margin beside the columns. On
        // a narrower screen a scroll bar is allowed and nothing is checked.
        if (columns + 80 < room.width() - 16) {
            // Wide enough: no horizontal scroll bar, the last column reaches the edge.
            QVERIFY(!sga->horizontalScrollBar()->isVisible());
        }
        // The size the user gives stays for the next showing (the receive
        // list is never narrower than its row of seven buttons, 848 px).
        f.window->resize(900, 420);
        f.window->hide();
        // A second show() must not apply the opening size again, which would undo the 900 x 420.
        f.window->show();
        QCOMPARE(f.window->size(), QSize(900, 420));
        if (receive) {
            // Asking for 700 gives 848, as the minimum width holds against a resize from code too.
            f.window->resize(700, 420);
            QCOMPARE(f.window->width(), 848);
        }
    }
}

// The advice mark never hides the PGN; a long advice wraps at about 480
// pixels; the summary line names the rows and leads to them.
void TstFrameWindows::adviceIsReadableAndSummed()
{
    Fixture f(true);
    f.state.Pgn_Database = parse_pgn_database(kSmallCanboat, "test");
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Rows 2 and 5 hold 129029 with no box ticked and are the ones to draw advice. Their source
    // addresses differ, so no two rows of the list share both PGN and source.
    for (int r : {2, 5}) {
        f.grid().set_cell(r, 1, "129029");
        f.grid().set_cell(r, 2, std::to_string(r));
    }
    // The rows around them are filled so that the list runs from 1 to 5 without a gap. fill_valid
    // writes 129029, which would draw advice here as well, so the next lines replace it by 127250.
    for (int r : {1, 3, 4}) f.fill_valid(r, "");
    f.grid().set_cell(1, 1, "127250");
    f.grid().set_cell(3, 1, "127250");
    f.grid().set_cell(4, 1, "127250");
    f.grid().set_cell(3, 2, "3");
    f.grid().set_cell(4, 2, "4");
    QTableWidget* sga = f.sga();
    QTableWidgetItem* marked = sga->item(1, 0);
    QVERIFY(marked->data(kAdviceRole).toBool());
    // Room for the mark and the whole number beside it.
    const int icon = sga->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, sga);
    QVERIFY2(sga->columnWidth(0) >= icon + sga->fontMetrics().horizontalAdvance(QStringLiteral("129029")),
             qPrintable(QString::number(sga->columnWidth(0))));
    // Measured line by line in the tooltip's own font, because the limit is in pixels and not in
    // characters.
    const QFontMetrics hint_font(QToolTip::font());
    for (const QString& line : marked->toolTip().split(QLatin1Char('\n')))
        QVERIFY2(hint_font.horizontalAdvance(line) <= 480, qPrintable(line));
    QVERIFY(marked->toolTip().split(QLatin1Char('\n')).size() > 2);

    auto* summary = f.window->findChild<QLabel*>(QStringLiteral("L_Advice"));
    QVERIFY(summary->isVisible());
    QCOMPARE(summary->text(), QStringLiteral("2 advice: rows <a href=\"2\">2</a>, <a href=\"5\">5</a>"));
    // Sends the signal that a click on the link would send. The href is the grid's row number, and
    // the window makes the first cell of that row current.
    emit summary->linkActivated(QStringLiteral("5"));
    QCOMPARE(f.grid().current_row(), 5);
    QCOMPARE(f.grid().current_col(), 1);
}

// Makes the QApplication that the widgets need and runs the private slots in the order of their
// declaration.
QTEST_MAIN(TstFrameWindows)
#include "tst_frame_windows.moc"
