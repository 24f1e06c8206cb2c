#pragma once
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "cantool/boot/worker/requests.h"
#include "cantool/boot/worker/worker_wait.h"

class QTimer;
class TUSB_CAN;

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
// them instead of waiting in a nested event loop. One operation at a time:
//
// - a single request (post): handed to the worker on the window's thread;
//   its end comes back by the worker's own completion (the observer's
//   finished, queued to the window's thread), with no thread of its own;
// - a sequence of requests (run): a job on a thread of its own drives the
//   worker (which owns the port on its own thread) through the engine's
//   blocking calls, which wake on the worker's completion, and reports
//   through its JobContext. Everything the job reports, and its end, arrives
//   on the window's thread in order. A job writes nothing of the window: it
//   leaves its outcome in what it shares with `done`.
//
// Rule for the window: while an operation runs, only it touches the worker.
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

    // Posts one request: `start` is called at once on this thread and
    // returns the worker's answer (1: started). `done` runs on this thread
    // with the request's end once the worker finished it; should it take
    // longer than `limit`, the worker is stopped and the end says the line
    // failed. The worker must carry this object's observer(). False (and
    // nothing starts) while an operation runs; when `start` refuses, `done`
    // is not called and false comes back as well.
    bool post(TUSB_CAN& worker, const std::function<int()>& start, std::chrono::milliseconds limit,
              std::function<void(const AwaitedRequest&)> done);

    // What the worker tells from its own thread while a request runs (a
    // transfer's progress, the bit rate a search tries), as the signals
    // progress() and searching(), and the end of every request, which ends
    // a posted one. Set it on a worker before it starts; the worker must end
    // before this object does.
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

    // A request of the worker ended (on this thread).
    void request_ended(const RequestResult& result);
    void end_posted(const AwaitedRequest& end);

    std::thread thread_;
    TUSB_CAN* posted_to_ = nullptr; // the worker of the posted request that runs
    std::function<void(const AwaitedRequest&)> posted_done_;
    QTimer* posted_limit_ = nullptr;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    unsigned generation_ = 0; // a job's end that arrives after a cancel is dropped
};
