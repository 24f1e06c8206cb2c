#include "cantool/boot/worker/bootloader.h"

#include <algorithm>
#include <span>

#include "cantool/boot/protocol/answers.h"
#include "cantool/boot/worker/pace.h"
#include "cantool/boot/worker/requests.h"
#include "cantool/link/converter_text.h"
#include "cantool/link/trace.h"

void Bootloader::Send_CAN_Frames(std::size_t Num_Byte)
{
    Send_CAN_Frames(Num_Byte, pace_ ? pace_->gap() : std::chrono::duration_cast<std::chrono::microseconds>(
                                                         link_.timing().line_pause));
}

void Bootloader::Send_CAN_Frames(std::size_t Num_Byte, std::chrono::microseconds gap)
{
    using std::chrono::microseconds;
    const std::vector<CanFrame> lines = command_frames(Buff_Ser, std::min<std::size_t>(Num_Byte, 999));
    link_.discard();
    const bool scheduled = pace_ && !pace_->standard();
    // A command's first frame keeps the gap after the previous command's
    // last one too: a quick answer must not let the next frame come sooner
    // than the pace allows.
    auto due = link_.clock().now();
    if (sent_ && due < sent_at_ + gap) {
        link_.pause(std::chrono::duration_cast<microseconds>(sent_at_ + gap - due));
        due = link_.clock().now();
    }
    // After a late wake-up the schedule catches up, but never sends two
    // frames closer than three quarters of the gap: a device that needs the
    // gap must not get a pair that it cannot take.
    auto last_write = due;
    auto next_due = [&] { due = std::max(due + gap, last_write + gap * 3 / 4); };
    auto wait_turn = [&] {
        if (!scheduled) {
            link_.pause(gap);
            return;
        }
        next_due();
        const auto now = link_.clock().now();
        if (due > now) link_.pause(std::chrono::duration_cast<microseconds>(due - now));
    };
    // The two turns before the length frame are watched: an answer begins
    // only after its command is complete, so anything that comes before the
    // last line (the late tail of an earlier answer, a report still on its
    // way through the converter) is a stray, and the last line waits until
    // the input has been quiet for two frame times. On the pace's schedule
    // the watch begins with the turn before the last data frame, so that a
    // quiet line lets the length frame keep the schedule too.
    std::optional<LinkClock::time_point> last_input;
    LinkClock::time_point watched_from{};
    const bool watch_two_turns = scheduled && lines.size() >= 3;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        last_write = link_.clock().now();
        link_.send(lines[k]);
        if (k + 2 >= lines.size()) break;
        if (watch_two_turns && k + 3 == lines.size()) {
            watched_from = link_.clock().now();
            next_due();
            last_input = link_.watch(due);
        } else {
            wait_turn();
        }
    }
    LinkClock::time_point until;
    if (!scheduled)
        until = link_.clock().now() + 2 * gap;
    else if (watch_two_turns)
        until = std::max({due + gap, last_write + gap * 3 / 4, watched_from + 2 * gap});
    else
        until = std::max(due + 2 * gap, last_write + gap * 3 / 4);
    link_.await_quiet(until, Pace::Quiet_Time, last_input);
    link_.send(lines.back());
    sent_at_ = link_.clock().now();
    sent_ = true;
}

void Bootloader::Write_Read_Command(std::uint8_t tipo_memoria, std::uint32_t indice_memoria,
                                    std::uint8_t Comando, std::uint16_t NByte)
{
    Buff_Ser.assign(kBuffSerSize, '0');
    Buff_Ser.replace(0, 14, read_command_text(tipo_memoria, indice_memoria, Comando, NByte));
    Send_CAN_Frames(14);
}

void Bootloader::Write_Write_Command(std::uint8_t tipo_memoria, std::uint32_t indice_memoria,
                                     std::uint8_t Comando, std::uint16_t NByte)
{
    const std::size_t count = std::min<std::size_t>(NByte, 64);
    const std::string text = write_command_text(tipo_memoria, indice_memoria, Comando,
                                                std::span<const std::uint8_t>(buf_rd.data(), count));
    Buff_Ser.assign(kBuffSerSize, '0');
    Buff_Ser.replace(0, text.size(), text);
    Send_CAN_Frames(text.size());
}

bool Bootloader::send_refused()
{
    const std::string failure = link_.take_send_failure();
    if (failure.empty()) return false;
    if (link_.trace()) link_.trace()->note("send failed: " + failure);
    return true;
}

std::vector<CanFrame> Bootloader::collect(const CanChannel::FramesComplete& complete)
{
    const Timing& t = link_.timing();
    const int empty_limit = pace_ ? pace_->empty_poll_limit() : t.silence_empty_poll_limit;
    std::vector<CanFrame> text = link_.receive(complete, t.silence_quiet_polls, empty_limit, t.silence_poll_limit);
    last_answer_complete = complete(text);
    last_answer_time = std::chrono::duration_cast<std::chrono::microseconds>(link_.clock().now() - sent_at_);
    return text;
}

bool Bootloader::wait_responce_Is_in_Boot()
{
    // Complete by content: an answer in two parts is one answer. No quiet
    // end here, so a pause between the parts cannot cut it; the wait is
    // one share of the settle wait's bound, for the query is sent again.
    const Timing& t = link_.timing();
    const int tries = std::max(1, t.boot_query_tries);
    const std::vector<CanFrame> frames =
        link_.receive(boot_answer_complete, 0, t.settle_empty_poll_limit / tries, std::max(1, t.settle_poll_limit / tries));
    return !send_refused() && is_in_boot_answer(frames);
}

bool Bootloader::Wait_Responce_Read_CMD(std::size_t Num_Byte)
{
    Num_Byte = std::min(Num_Byte, buf_rd.size());
    const std::vector<CanFrame> text =
        collect([Num_Byte](std::span<const CanFrame> s) { return read_answer_complete(s, Num_Byte); });
    if (!last_answer_complete && !text.empty()) link_.drain();
    if (send_refused()) {
        last_answer_complete = false;
        return false;
    }
    if (text.empty()) return false;
    // Which reports are the answer is only sure when no other report of the
    // bootloader comes with them: one right after the last (within two frame
    // times) may as well be the answer's own, with a stray in front of it.
    // Such an answer is not taken but asked for again.
    std::vector<CanFrame> all = text;
    if (last_answer_complete) link_.listen(all, Pace::Quiet_Time);
    const std::size_t needed = (Num_Byte + 3) / 4, reports = complete_answer_reports(all);
    if (last_answer_complete && reports > needed) {
        link_.count_strays(static_cast<long>(reports));
        last_answer_complete = false;
        link_.drain();
        return false;
    }
    // Into a scratch buffer: a failed read leaves buf_rd as it was.
    std::array<std::uint8_t, 129> got{};
    if (!read_answer_bytes(text, std::span<std::uint8_t>(got.data(), Num_Byte))) return false;
    std::copy_n(got.begin(), Num_Byte, buf_rd.begin());
    buf_count = static_cast<std::uint8_t>(Num_Byte);
    return true;
}

bool Bootloader::Wait_Responce_Write_CMD()
{
    const std::vector<CanFrame> text = collect(write_answer_complete);
    const bool ok = !text.empty() && write_answer_ok(text);
    if (!ok && !text.empty()) link_.drain();
    if (send_refused()) {
        last_answer_complete = false;
        return false;
    }
    return ok;
}

void Bootloader::set_fixed_command(const char* text14)
{
    Buff_Ser.assign(kBuffSerSize, '0');
    Buff_Ser.replace(0, 14, text14);
}

bool Bootloader::boot_try(Timing::ms pause_after_request)
{
    const Timing& t = link_.timing();
    for (int i = 0; i < 3; ++i) {
        link_.send_alone(CanFrame{kDummyId, {}});
        link_.pause(t.line_pause);
    }
    link_.send_alone(CanFrame{kBootId, kBootRequestData});
    link_.pause(t.line_pause);
    link_.pause(pause_after_request);
    link_.set_bit_rate(1000000);
    link_.pause(t.baud_change_pause);
    link_.pause(t.boot_start_pause);
    // No answer tells the pace nothing about the device yet, so each try
    // is sent slower than the one before, the last at the line pace.
    const int tries = std::max(1, t.boot_query_tries);
    for (int k = 0; k < tries; ++k) {
        const auto gap = pace_ ? pace_->query_gap(k, tries)
                               : std::chrono::duration_cast<std::chrono::microseconds>(t.line_pause);
        set_fixed_command("00000000500000");
        Send_CAN_Frames(14, gap);
        if (wait_responce_Is_in_Boot()) {
            if (pace_) pace_->found_with(gap);
            return true;
        }
    }
    return false;
}

bool Bootloader::already_in_bootloader()
{
    const Timing& t = link_.timing();
    link_.set_bit_rate(1000000);
    link_.pause(t.baud_change_pause);
    set_fixed_command("00000000500000");
    Send_CAN_Frames(14);
    const int polls = std::max(1, static_cast<int>(t.boot_probe_wait / std::max(t.poll_pause, Timing::ms{1})));
    const std::vector<CanFrame> frames = link_.receive(boot_answer_complete, 0, polls, polls);
    return !send_refused() && is_in_boot_answer(frames);
}

int Bootloader::Search_Slave(int baud, const std::vector<int>& order)
{
    const Timing& t = link_.timing();
    link_.open(baud_rate_for_index(baud));
    // A rate is named only when the device answered a boot request sent at
    // it; a bootloader that listens already would answer at any rate. (An
    // index that is not a number is "not found" whatever answers.)
    const bool probe = t.boot_probe_wait.count() > 0 && baud >= 0;
    if (probe && already_in_bootloader()) return Found_In_Bootloader;
    if (baud != 0) {
        if (on_search_try) on_search_try(baud, 1, 1);
        if (probe) {
            link_.set_bit_rate(baud_rate_for_index(baud));
            link_.pause(t.baud_change_pause);
        }
        return boot_try(t.boot_request_pause_single) ? baud : -1;
    }
    static const std::vector<int> todays_order = {3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<int> indices;
    for (int i : order.empty() ? todays_order : order) {
        if (link_.can_set(baud_rate_for_index(i))) {
            indices.push_back(i);
        } else if (link_.trace()) {
            link_.trace()->note("search: " + std::to_string(baud_rate_for_index(i)) + " bit/s left out: " +
                                link_.describe() + " cannot be set to it");
        }
    }
    const int n = static_cast<int>(indices.size());
    for (int k = 0; k < n; ++k) {
        const int i = indices[static_cast<std::size_t>(k)];
        if (on_search_try) on_search_try(i, k + 1, n);
        link_.set_bit_rate(baud_rate_for_index(i));
        link_.pause(t.baud_change_pause);
        if (boot_try(t.boot_request_pause_search)) return i;
    }
    return -1;
}

void Bootloader::GO_TO_APP()
{
    link_.set_bit_rate(1000000);
    link_.pause(link_.timing().baud_change_pause);
    set_fixed_command("00000000410000");
    Send_CAN_Frames(14);
}
