/*
 * Runs a program as a child process and waits for it in a nested event loop, while a filter on the
 * application drops user input. The end of the program or the time limit, whichever comes first,
 * quits the loop; the state of the process afterwards decides the result. After a time-out the
 * process object is left alive and deletes itself later.
 */
#include "configurator/shell/ui/start_program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QTimer>

namespace {

// Eats what a user could do to any window while the wait lasts.
class SwallowUserInput final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        case QEvent::Close:
            // A close event starts out accepted, so swallowing it alone would still let the window
            // close.
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

StartProgramResult Start_Program(const QString& program, const QStringList& arguments, int tipo,
                                 int limit_ms, int* exit_code)
{
    (void)tipo;
    // Owned by nobody: if the wait ends first, the program must go on, and a
    // QProcess that is destroyed kills its program.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    QEventLoop loop;
    bool failed = false;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failed = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    process->start();
    // This wait blocks without the event loop, for at most 5 seconds, so windows do not repaint
    // until the program has started.
    if (!process->waitForStarted(5000) || failed) {
        delete process;
        return StartProgramResult::FailedToStart;
    }
    process->closeWriteChannel(); // a program that reads its input sees the end at once

    SwallowUserInput swallow;
    QCoreApplication::instance()->installEventFilter(&swallow);
    limit.start(limit_ms);
    // A very short program may have ended by now. Its finished signal then came before the loop
    // ran, and exec() would sit there until the limit.
    if (process->state() != QProcess::NotRunning) loop.exec();
    QCoreApplication::instance()->removeEventFilter(&swallow);

    if (process->state() == QProcess::NotRunning) {
        if (exit_code)
            *exit_code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        delete process;
        return StartProgramResult::Finished;
    }
    // The process object outlives this call, while the loop and the flag its handlers use are
    // locals, so those handlers are cut before it is told to delete itself at the program's end.
    QObject::disconnect(process, nullptr, &loop, nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return StartProgramResult::TimedOut;
}
