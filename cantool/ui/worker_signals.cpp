#include "cantool/ui/worker_signals.h"

#include <QMetaObject>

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

WorkerSignals::WorkerSignals(QObject* parent) : QObject(parent) {}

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
    return o;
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
    running_ = false;
    ++generation_;
}
