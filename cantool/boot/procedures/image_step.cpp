/*
 * Writes an image to one section of the device through the worker, optionally posts a record, then
 * reads the section back and compares it. Each phase posts a request to the worker and waits for
 * it before the next begins; one result object collects the outcome along the way, so an early
 * return hands back whatever was reached. A block that differs is read again, to tell a wrong byte
 * in the device from one spoiled on the line. The comparison works on bytes in memory, and the
 * read-back file is only a side copy.
 */
#include "cantool/boot/procedures/image_step.h"

#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/link/converter_text.h"
#include "common/atomic_file.h"
#include "common/bytes.h"

#include <algorithm>
#include <system_error>

// Addresses take four hex digits up to 0xFFFF and five above, so 0x8A40 and 0x78100 both print
// without padding.
std::string mismatch_text(const Mismatch& m)
{
    return "first difference at 0x" + hex_upper(m.address, m.address > 0xFFFF ? 5 : 4) + ": wrote " +
           hex_upper(m.wrote, 2) + ", read " + hex_upper(m.read, 2);
}

std::optional<Mismatch> first_difference(std::span<const std::uint8_t> image, std::span<const std::uint8_t> read,
                                         std::uint32_t first_address)
{
    for (std::size_t i = 0; i < image.size(); ++i) {
        const std::uint8_t got = i < read.size() ? read[i] : 0;
        // The size test comes first because a missing byte counts as different even where the
        // image holds 00. Bytes read beyond the image are ignored, and an empty image never
        // differs.
        if (i >= read.size() || got != image[i])
            return Mismatch{first_address + static_cast<std::uint32_t>(i), image[i], got};
    }
    return std::nullopt;
}

namespace {

// Serves a single run: r_ starts fresh and is never reset. The worker, options and pause are held
// by reference and must outlive the object.
class Step {
public:
    Step(TUSB_CAN& w, const ImageStepOptions& o, const PauseFn& pause) : w_(w), o_(o), pause_(pause) {}

    ImageStepResult run(const std::vector<std::uint8_t>& image, std::uint8_t section);

private:
    void phase(ImagePhase p)
    {
        r_.phase = p;
        if (o_.on_phase) o_.on_phase(p);
    }
    // Waits for the posted request; false when it did not end well (r_ says why).
    bool wait(std::chrono::milliseconds limit)
    {
        const AwaitedRequest a = await_request(w_, limit, pause_, o_.tick);
        // Each wait replaces the previous request's result, so bytes needed later must be copied
        // out first.
        r_.last = a.result;
        if (a.line_failed) {
            r_.port_failed = true;
            r_.error = a.error;
            return false;
        }
        if (a.stopped()) {
            r_.stopped = true;
            r_.error = r_.last.error;
            return false;
        }
        if (!r_.last.ok()) {
            r_.error = r_.last.error.empty() ? "the device did not take the request" : r_.last.error;
            return false;
        }
        return true;
    }
    void write_read_back_file(const std::vector<std::uint8_t>& bytes);
    // Between phases: a stop request made while the last one ended.
    bool stop_requested()
    {
        if (!w_.stop_requested()) return false;
        r_.stopped = true;
        r_.error = "between two phases";
        return true;
    }
    // Compares, reading blocks that differ again (r_ tells the outcome);
    // false when the worker failed meanwhile.
    bool compare(const std::vector<std::uint8_t>& image, std::vector<std::uint8_t> seen, std::uint32_t first);

    TUSB_CAN& w_;
    const ImageStepOptions& o_;
    const PauseFn& pause_;
    ImageStepResult r_;
};

void Step::write_read_back_file(const std::vector<std::uint8_t>& bytes)
{
    if (o_.read_back_file.empty()) return;
    const WriteResult written = write_file_atomic(
        o_.read_back_file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) r_.read_back_file_error = o_.read_back_file.string() + ": " + written.error;
}

bool Step::compare(const std::vector<std::uint8_t>& image, std::vector<std::uint8_t> seen, std::uint32_t first)
{
    const std::size_t block = device_map::Block_Size;
    const std::size_t blocks = (image.size() + block - 1) / block;
    const Timing& t = w_.timing();
    // The budget limits rereads over the whole comparison, on top of the limit per block. With 200
    // blocks and a share of 10 it is 8 + 20 = 28; a negative share counts as 0 and leaves 8.
    const std::size_t budget = 8 + blocks * static_cast<std::size_t>(std::max(0, t.verify_reread_share)) / 100;
    // Without the padding, part() would run past the end of a short read-back.
    if (seen.size() < image.size()) seen.resize(image.size(), 0);
    auto part = [&](const std::vector<std::uint8_t>& bytes, std::size_t at) {
        const std::size_t end = std::min(at + block, image.size());
        return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
    };
    // Block by block, in address order: a difference is believed only when
    // the next read of its block repeats it.
    for (r_.difference = first_difference(image, seen, first); r_.difference;
         r_.difference = first_difference(image, seen, first)) {
        // Integer division rounds down to the start of the block: with blocks of 256 bytes, a
        // difference 0x2A5 past first gives 0x200.
        const std::size_t at = (r_.difference->address - first) / block * block;
        std::vector<std::uint8_t> before = part(seen, at);
        bool settled = false;
        for (int k = 0; k < t.verify_rereads && !settled; ++k) {
            if (static_cast<std::size_t>(r_.rereads) >= budget) break;
            if (w_.read_memory(first + static_cast<std::uint32_t>(at), block - 1) != 1) return true;
            ++r_.rereads;
            if (!wait(stall_limit(t))) return false;
            const auto& again = r_.last.bytes;
            // The fresh bytes replace the old ones in seen, so the outer loop's next search passes
            // over a block that now matches. The length is clamped because the last block may
            // reach past the end of seen.
            std::copy_n(again.begin(), std::min(again.size(), seen.size() - at), seen.begin() + static_cast<std::ptrdiff_t>(at));
            const std::vector<std::uint8_t> now = part(seen, at);
            if (now == part(image, at)) settled = true;                   // the earlier read was spoiled
            else if (now == before) return true;                          // read twice alike: believed
            else before = now;
        }
        if (!settled) {
            // Cleared so that run() reports a spoiled line; a difference left here would make it
            // overwrite the error with the mismatch text.
            r_.difference.reset();
            r_.line_spoils = true;
            const std::uint32_t address = first + static_cast<std::uint32_t>(at);
            r_.error = std::string(Line_Spoils_Text) + ": the block at 0x" +
                       hex_upper(address, address > 0xFFFF ? 5 : 4) + " reads differently each time (" +
                       std::to_string(r_.rereads) + " blocks read again)";
            return true;
        }
    }
    return true;
}

ImageStepResult Step::run(const std::vector<std::uint8_t>& image, std::uint8_t section)
{
    phase(ImagePhase::Writing);
    if (const std::string why = image_refusal(section, image.size()); !why.empty()) {
        r_.error = why;
        return r_;
    }
    if (w_.write_mem_prg(section, image) != 1) {
        r_.error = "the worker did not take the write";
        return r_;
    }
    // Set before the wait, so a write that fails or is stopped midway still tells the caller that
    // the device may hold part of the image.
    r_.blocks_sent = true;
    if (!wait(stall_limit(w_.timing()))) return r_;
    if (stop_requested()) return r_;

    if (o_.with_record || o_.read_back) pause_(o_.pause_after_write);
    if (o_.with_record) {
        // The firmware record (first address, end address, byte sum) tells
        // the bootloader that a whole image is there.
        phase(ImagePhase::Record);
        if (w_.Write_Internal_Data(12, 0, 2) != 1) {
            r_.error = "the worker did not take the firmware record";
            return r_;
        }
        // These pauses pass after the record is posted but before its result is awaited; with a
        // count of 0 the wait follows at once.
        for (int i = 0; i < o_.record_pauses; ++i) pause_(o_.record_pause);
        if (!wait(single_request_limit(w_.timing()))) return r_;
        if (stop_requested()) return r_;
    }
    if (!o_.read_back) {
        r_.ok = true;
        return r_;
    }

    phase(ImagePhase::Reading);
    if (w_.read_mem_prg(section, static_cast<int>(image.size())) != 1) {
        r_.error = "the worker did not take the read";
        return r_;
    }
    if (!wait(stall_limit(w_.timing()))) return r_;
    // Copied because rereads during the comparison overwrite r_.last. The file written next
    // therefore holds the first read, without later corrections.
    const std::vector<std::uint8_t> back = r_.last.bytes;
    write_read_back_file(back);

    phase(ImagePhase::Comparing);
    // A false return means a reread failed or was stopped, with the reason already in r_; the
    // read-back file then stays on disk.
    if (!compare(image, back, r_.last.first_address)) return r_;
    if (!o_.read_back_file.empty() && r_.read_back_file_error.empty()) {
        std::error_code ec;
        std::filesystem::remove(o_.read_back_file, ec); // it exists only for the moment of the comparison
    }
    // Reaching the end of the comparison is not success in itself: a believed difference or a
    // spoiled line both leave ok false.
    r_.ok = !r_.difference && !r_.line_spoils;
    if (r_.difference) r_.error = mismatch_text(*r_.difference);
    return r_;
}

} // namespace

ImageStepResult run_image_step(TUSB_CAN& worker, const std::vector<std::uint8_t>& image, std::uint8_t section,
                               const ImageStepOptions& options, const PauseFn& pause)
{
    Step step(worker, options, pause);
    return step.run(image, section);
}
