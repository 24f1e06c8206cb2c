/*
 * Plays a serial line against the manual clock. write() passes bytes to the far side and turns
 * matched replies into timed entries of script_. arrive() moves the entries whose time has come
 * into input_, which the reading side works on. Of these methods only wait_readable() moves the
 * clock, so polling bytes_waiting() alone never makes later input arrive.
 */
#include "support/link/scripted_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void ScriptedPort::say_at(duration at, std::string bytes)
{
    script_.emplace(ManualClock::origin() + at, std::move(bytes));
}

void ScriptedPort::reply(std::string heard, duration delay, std::string bytes)
{
    replies_.push_back(Reply{std::move(heard), delay, std::move(bytes)});
}

void ScriptedPort::check_line() const
{
    // Tested before open_, so a line that was hung up and then closed still reports EIO.
    if (hung_up_) throw LinkError("scripted port: the line is gone", EIO);
    if (!open_) throw LinkError("scripted port: closed");
}

long ScriptedPort::write(const char* data, std::size_t count)
{
    check_line();
    if (refuse_) return -1;
    const std::string_view bytes(data, count);
    written_.append(bytes);
    if (far_) far_->hear(bytes, clock_.now());
    // A reply waits for the line it answers, even when that line came in pieces.
    for (auto r = replies_.begin(); r != replies_.end();) {
        // The delay counts from the write that completes the text: for "abc" sent as "ab" and then
        // "c", it starts at the second write.
        if (written_.find(r->heard) != std::string::npos) {
            script_.emplace(clock_.now() + r->delay, std::move(r->bytes));
            r = replies_.erase(r);
        } else {
            ++r;
        }
    }
    return static_cast<long>(count);
}

void ScriptedPort::arrive()
{
    const auto now = clock_.now();
    // Entries due at the same time come out in the order they were added, and all of them go ahead
    // of the far side's bytes.
    for (auto first = script_.begin(); first != script_.end() && first->first <= now; first = script_.erase(first))
        input_ += first->second;
    if (far_) input_ += far_->said_by(now);
}

std::optional<ScriptedPort::time_point> ScriptedPort::next_due() const
{
    std::optional<time_point> due;
    if (!script_.empty()) due = script_.begin()->first;
    if (far_)
        if (const auto f = far_->next_due(); f && (!due || *f < *due)) due = f;
    return due;
}

std::size_t ScriptedPort::bytes_waiting()
{
    check_line();
    arrive();
    return input_.size();
}

std::size_t ScriptedPort::read(char* data, std::size_t count)
{
    check_line();
    arrive();
    const std::size_t n = std::min(count, input_.size());
    std::memcpy(data, input_.data(), n);
    input_.erase(0, n);
    return n;
}

bool ScriptedPort::wait_readable(std::chrono::microseconds limit)
{
    check_line();
    arrive();
    if (!input_.empty()) return true;
    const auto end = clock_.now() + limit;
    // Stops at the first arrival: with a limit of 50 ms and input due after 20 ms, the clock moves
    // by 20 only. The test against now() ends the loop when a far side keeps naming a time that
    // has already passed, since the clock could not advance.
    for (auto due = next_due(); due && *due <= end && *due > clock_.now(); due = next_due()) {
        clock_.advance_to(*due);
        arrive();
        if (!input_.empty()) return true;
    }
    // Moving the clock can run actions that add input, so arrive() is called once more before the
    // answer.
    clock_.advance_to(end);
    arrive();
    return !input_.empty();
}

void ScriptedPort::discard_input()
{
    check_line();
    arrive();
    // Drops only what has arrived by now; script entries with a later time still come.
    input_.clear();
}
