/*
 * Checks, before a run starts, that each image file to be written can be read whole, and words the
 * problem when it can't. The firmware check comes first, and its problem hides one in the
 * configuration image.
 */
#include "cantool/boot/command/input_files.h"

#include "cantool/boot/procedures/auto_sequence.h"
#include "common/atomic_file.h"

namespace fs = std::filesystem;

std::string InputFileProblem::text() const
{
    const std::string what = firmware ? "Firmware image" : "Configuration image";
    if (why == "not found") return what + " not found: " + path.string();
    return what + " cannot be read: " + path.string() + ": " + why;
}

std::optional<InputFileProblem> check_input_file(const fs::path& file, bool firmware)
{
    std::error_code ec;
    fs::path found = find_image(file);
    // A path that can't be made absolute comes back empty and is reported as not found, under the
    // name as it was given.
    if (!found.empty()) found = fs::absolute(found, ec).lexically_normal();
    if (found.empty()) return InputFileProblem{firmware, file, "not found"};
    std::string bytes;
    // Larger than any image area by far: such a file is refused unread.
    const ReadResult r = read_file_checked(found, bytes, 16u * 1024u * 1024u);
    switch (r.status) {
    case ReadResult::Ok: return std::nullopt;
    // The file can still vanish between the lookup and the read, so a missing file is handled here
    // too.
    case ReadResult::Missing: return InputFileProblem{firmware, found, "not found"};
    case ReadResult::TooLarge:
    case ReadResult::Failed: break;
    }
    return InputFileProblem{firmware, found, r.reason};
}

std::optional<InputFileProblem> check_input_files(const ToolCommandLine& cl)
{
    if (cl.PFirm)
        if (auto p = check_input_file(cl.Firm_File, true)) return p;
    if (cl.PProj)
        if (auto p = check_input_file(cl.Proj_File, false)) return p;
    return std::nullopt;
}
