#include "cantool/ui/worker_signals.h"

#include "cantool/boot/worker/tusb_can.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

using namespace std::chrono;

class WorkerSignals::Context final : public JobContext {
public:
    explicit Context(WorkerSignals& owner) : owner_(owner) {}

    void pause(milliseconds duration) override
    {
        // Short steps: a closing window waits at most one of them.
        const auto end = steady_clock::now() + duration;
        while (!cancelled()) {
            const auto left = duration_cast<milliseconds>(end - steady_clock::now());
            if (left.count() <= 0) return;
            std::this_thread::sleep_for(std::min(left, milliseconds(5)));
        }
    }

    bool cancelled() const override { return owner_.cancel_.load(std::memory_order_acquire); }

    void status(int init, int firm, int proj) override { emit owner_.status(init, firm, proj); }
    void error(const std::string& text) override { emit owner_.error(QString::fromStdString(text)); }
    void note(const std::string& text) override { emit owner_.note(QString::fromStdString(text)); }

private:
    WorkerSignals& owner_;
};

WorkerSignals::WorkerSignals(QObject* parent) : QObject(parent), posted_limit_(new QTimer(this))
{
    posted_limit_->setSingleShot(true);
    // A transfer may take as long as it keeps moving: each step it makes restarts the bound.
    connect(this, &WorkerSignals::progress, this, [this] {
        if (posted_to_) posted_limit_->start();
    });
    connect(posted_limit_, &QTimer::timeout, this, [this] {
        if (!posted_to_) return;
        // The worker outlived its own bounds: stopped, so that nothing goes on behind the window's back.
        TUSB_CAN* worker = posted_to_;
        posted_to_ = nullptr;
        worker->stop();
        AwaitedRequest end;
        end.result = worker->result();
        end.line_failed = true;
        end.error = "the converter did not finish the request in time";
        end_posted(end);
    });
}

WorkerSignals::~WorkerSignals()
{
    cancel_and_wait();
}

WorkerObserver WorkerSignals::observer()
{
    auto last_percent = std::make_shared<std::atomic<int>>(-1);
    WorkerObserver o;
    o.progress = [this, last_percent](const WorkerProgress& p) {
        if (p.kind == WorkerProgress::Kind::Search) {
            emit searching(p.baud_index, p.try_number, p.tries);
            return;
        }
        const int percent = p.total == 0 ? 0 : static_cast<int>(std::min<std::size_t>(100, 100 * p.done / p.total));
        if (last_percent->exchange(percent) != percent) emit progress(percent); // the bar moves, not every block
    };
    // On the worker's thread, after it is idle again: handed to this thread,
    // where it ends a posted request. A queued call to an object that has
    // gone is dropped.
    o.finished = [this](const RequestResult& r) {
        QMetaObject::invokeMethod(this, [this, r] { request_ended(r); }, Qt::QueuedConnection);
    };
    return o;
}

bool WorkerSignals::post(TUSB_CAN& worker, const std::function<int()>& start, milliseconds limit,
                         std::function<void(const AwaitedRequest&)> done)
{
    if (running_) return false;
    if (thread_.joinable()) thread_.join();
    if (start() != 1) return false;
    running_ = true;
    ++generation_;
    posted_to_ = &worker;
    posted_done_ = std::move(done);
    posted_limit_->start(limit);
    return true;
}

void WorkerSignals::request_ended(const RequestResult& result)
{
    if (!posted_to_) return; // a job's request: the job waits for it itself
    posted_to_ = nullptr;
    AwaitedRequest end;
    end.result = result;
    if (result.outcome == RequestOutcome::PortError) {
        end.line_failed = true;
        end.error = result.error;
    }
    end_posted(end);
}

void WorkerSignals::end_posted(const AwaitedRequest& end)
{
    posted_limit_->stop();
    auto done = std::move(posted_done_);
    posted_done_ = nullptr;
    running_ = false;
    emit finished();
    if (done) done(end);
}

bool WorkerSignals::run(Job job, std::function<void()> done)
{
    if (running_) return false;
    if (thread_.joinable()) thread_.join(); // the last job's thread has ended its work already
    running_ = true;
    cancel_.store(false, std::memory_order_release);
    const unsigned generation = ++generation_;
    thread_ = std::thread([this, job = std::move(job), done = std::move(done), generation]() mutable {
        Context context(*this);
        try {
            job(context);
        } catch (const std::exception& e) {
            context.error(e.what());
        }
        // Queued behind every report the job sent, so the window sees them first.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done), generation] {
                if (generation != generation_ || !running_) return;
                if (thread_.joinable()) thread_.join();
                running_ = false;
                emit finished();
                if (done) done();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void WorkerSignals::cancel_and_wait()
{
    cancel_.store(true, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
    // A posted request's end is dropped; the worker's owner stops it.
    posted_to_ = nullptr;
    posted_done_ = nullptr;
    posted_limit_->stop();
    running_ = false;
    ++generation_;
}
