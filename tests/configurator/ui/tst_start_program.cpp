/*
 * Runs real /bin programs through Start_Program and checks the result, the exit code and the time
 * taken. The limit is 60000 ms wherever the program should end by itself, so a result other than
 * TimedOut, together with the elapsed time, shows that the wait followed the program and not the
 * limit. The last test also runs the event loop during the wait, with a visible line edit as the
 * probe.
 */
#include "configurator/shell/ui/start_program.h"

#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>

namespace fs = std::filesystem;

class TstStartProgram : public QObject {
    Q_OBJECT

private slots:
    void returns_soon_after_the_program_ends()
    {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Start_Program("/bin/sleep", {"0.3"}, 0, 60000), StartProgramResult::Finished);
        // The lower bound sits 50 ms under the 0.3 s sleep to leave room for timer tolerance.
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY2(clock.elapsed() < 30000, "waited far beyond the program's end");
    }

    void gives_the_exit_status()
    {
        // The update window says how the tool ended by this number.
        int code = -7;
        QCOMPARE(Start_Program("/bin/sh", {"-c", "exit 6"}, 0, 60000, &code), StartProgramResult::Finished);
        QCOMPARE(code, 6);
        // $$ is the shell's own process id, so it dies by signal 9. That still counts as Finished;
        // only the code tells it apart, and it must overwrite the 6 left by the call before.
        QCOMPARE(Start_Program("/bin/sh", {"-c", "kill -9 $$"}, 0, 60000, &code), StartProgramResult::Finished);
        QCOMPARE(code, -1); // killed: no exit status of its own
    }

    void arguments_reach_the_program_untouched()
    {
        TempDir dir;
        // After sh -c the word "sh" fills $0, so the odd text becomes $1 and this path $2.
        const fs::path target = dir / "a b; touch injected";
        // A shell would split this and run the second command; an argument list must not.
        QCOMPARE(Start_Program("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "x $(id) ; y",
                                            QString::fromStdString(target.string())},
                               0, 60000),
                 StartProgramResult::Finished);
        QCOMPARE(QString::fromStdString(slurp(target)), QStringLiteral("x $(id) ; y"));
        QVERIFY(!fs::exists(dir / "injected"));
    }

    void a_missing_program_returns_at_once()
    {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Start_Program("/nonexistent/CAN_40918_Update", {}, 0, 60000), StartProgramResult::FailedToStart);
        QVERIFY(clock.elapsed() < 30000);
    }

    void a_program_outliving_the_limit_is_left_running()
    {
        TempDir dir;
        const QString marker = QString::fromStdString((dir / "still running").string());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Start_Program("/bin/sh", {"-c", "sleep 4; touch \"$0\"", marker}, 0, 300),
                 StartProgramResult::TimedOut);
        QVERIFY(clock.elapsed() >= 250);
        // The program sleeps 4 s, so staying under 3500 ms proves that the 300 ms limit ended the
        // wait.
        QVERIFY2(clock.elapsed() < 3500, "waited for the program instead of the limit");
        // Not killed: it finishes its work on its own.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(marker.toStdString()), 30000);
    }

    void timers_run_but_user_input_is_swallowed_during_the_wait()
    {
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        int ticks = 0;
        bool close_refused = false;
        // Due 50 ms into a 500 ms sleep, so it fires only if Start_Program processes events while
        // waiting.
        QTimer::singleShot(50, &edit, [&] {
            ++ticks;
            QTest::keyClicks(&edit, "typed");
            close_refused = !edit.close();
        });
        QCOMPARE(Start_Program("/bin/sleep", {"0.5"}, 0, 60000), StartProgramResult::Finished);
        QCOMPARE(ticks, 1);
        QVERIFY(edit.text().isEmpty());
        QVERIFY(close_refused);
        QVERIFY(edit.isVisible());
        // The same typing must work again once the call has returned, so the input block has to be
        // lifted.
        QTest::keyClicks(&edit, "after");
        QCOMPARE(edit.text(), QStringLiteral("after"));
    }
};

QTEST_MAIN(TstStartProgram)
#include "tst_start_program.moc"
