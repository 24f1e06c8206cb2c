/*
 * Writes a time-stamped text log through one C file handle. The three public entry calls differ
 * only in the mark they pass to line(), which escapes the text and prints it under the mutex that
 * flush() also takes.
 */
#include "cantool/link/trace.h"

#include <cerrno>
#include <cstring>

std::unique_ptr<Trace> Trace::open(const std::string& path, std::string& error)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "trace file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Trace>(new Trace(f));
}

Trace::~Trace()
{
    std::fclose(file_);
}

void Trace::line(char kind, std::string_view text)
{
    // The steady clock keeps the stamps rising when the wall clock is set; 12345678 us prints as
    // 000012.345678.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
    std::string out;
    out.reserve(text.size() + 24);
    for (const char c : text) {
        // Control characters as escapes, so each trace entry stays on one line.
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            // Two digits, high nibble first: 0x1B becomes \x1B. The unsigned cast above keeps
            // bytes from 0x80 up out of this branch.
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[c & 0xF];
        } else out += c;
    }
    std::lock_guard lock(mutex_);
    std::fprintf(file_, "%06lld.%06lld %c %s\n", static_cast<long long>(us / 1000000),
                 static_cast<long long>(us % 1000000), kind, out.c_str());
}

void Trace::sent(std::string_view bytes) { line('>', bytes); }
void Trace::received(std::string_view bytes) { line('<', bytes); }
void Trace::note(std::string_view text) { line('=', text); }

void Trace::flush()
{
    std::lock_guard lock(mutex_);
    std::fflush(file_);
}
