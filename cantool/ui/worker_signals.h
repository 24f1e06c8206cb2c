#pragma once
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "cantool/boot/requests.h"

// What a job running beside the window may use: a pause that a closing
// window cuts short, and reports that reach the window as signals.
class JobContext {
public:
    virtual ~JobContext() = default;
    // Sleeps for `duration` in short steps; returns at once after a cancel.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    virtual bool cancelled() const = 0;
    virtual void status(int init, int firm, int proj) = 0;       // AggiornaLabel's codes
    virtual void error(const std::string& text) = 0;             // a box the window shows
    virtual void note(const std::string& text) = 0;              // the operation's result line meanwhile
};

// Turns what the worker does into Qt signals, so that the window reacts to
// them instead of waiting in a nested event loop. One job at a time runs on
// a thread of its own: the job drives the worker (which owns the port on its
// own thread) through the blocking calls the engine offers, and reports
// through its JobContext. Everything the job reports, and its end, arrives
// on the window's thread in order.
//
// Rule for the window: while a job runs, only the job touches the worker.
class WorkerSignals final : public QObject {
    Q_OBJECT
public:
    explicit WorkerSignals(QObject* parent = nullptr);
    ~WorkerSignals() override; // cancel_and_wait()

    using Job = std::function<void(JobContext&)>;
    // Starts `job`; `done` runs on the window's thread after it ended and
    // after every report it sent. False (and nothing starts) while a job runs.
    bool run(Job job, std::function<void()> done = {});
    bool running() const { return running_; }

    // What the worker tells from its own thread while a request runs (a
    // transfer's progress, the bit rate a search tries), as the signals
    // progress() and searching(). Set it on a worker before it starts; the
    // worker must end before this object does.
    WorkerObserver observer();

    // Asks the running job to end (its pauses return at once; a job that
    // waits for the worker stops it there) and waits for its thread.
    // `done` is not called then: the window is going away.
    void cancel_and_wait();

signals:
    void progress(int percent);
    void searching(int baud_index, int tried, int of);
    void status(int init, int firm, int proj);
    void error(const QString& text);
    void note(const QString& text);
    void finished();

private:
    class Context;

    std::thread thread_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    unsigned generation_ = 0; // a job's end that arrives after a cancel is dropped
};
