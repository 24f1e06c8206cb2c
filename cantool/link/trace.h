#pragma once
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The frame trace (--trace FILE): every line sent and every piece received,
// with a time stamp in microseconds since the trace began, and every
// request with its outcome. It is written as the run goes, flushed after
// each request, so that the trace of a run that died still tells what
// happened up to there (it is a log, not a document: not replaced atomically).
//
//     000012.345678 > SEND_PACKET=22055000303030303030303008
//     000012.351234 < PR=220559FF 2E4B2E4F3030303030\r\n
//     000012.351240 = write 02 at 0x008000: done
class Trace {
public:
    // Opens (creates or empties) the file; nothing and the system's words
    // in `error` when it cannot be written.
    static std::unique_ptr<Trace> open(const std::string& path, std::string& error);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    void sent(std::string_view bytes);
    void received(std::string_view bytes);
    // A request, an outcome or a discarded stray answer, in words.
    void note(std::string_view text);
    void flush();

private:
    explicit Trace(std::FILE* file) : file_(file) {}
    void line(char kind, std::string_view text);

    std::FILE* file_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
