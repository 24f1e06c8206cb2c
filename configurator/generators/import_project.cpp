#include "configurator/generators/import_project.h"

#include "common/path_ci.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/bank_import.h"
#include "configurator/generators/image_problems.h"
#include "configurator/shell/project_names.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <random>

namespace fs = std::filesystem;

namespace {

ImportOutcome failed(ImportOutcome::Status status, std::string message)
{
    ImportOutcome o;
    o.status = status;
    o.message = std::move(message);
    return o;
}

ImportOutcome name_refused(int message)
{
    ImportOutcome o = failed(ImportOutcome::NameRefused, "");
    o.name_message = message;
    return o;
}

// At most one byte more than an image, so a huge file is not read whole.
bool read_image(const fs::path& file, std::string& bytes, std::string& error)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "\"" + file.string() + "\" is not a file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "\"" + file.string() + "\" cannot be opened";
        return false;
    }
    bytes.assign(kBankSize + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        error = "\"" + file.string() + "\" cannot be read";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// The transmit file with a NumByte attribute on the rows that need one.
bool save_transmit(const fs::path& file, const DecodedProject& p, std::string& error)
{
    if (p.transmit_num_bytes.empty()) return save_frame_list(file, p.transmit, error);
    pugi::xml_document doc;
    const std::string bytes = frame_list_bytes(p.transmit);
    doc.load_buffer(bytes.data(), bytes.size());
    const auto rows = doc.first_child().children("row");
    int row = 1;
    for (pugi::xml_node r : rows) {
        for (const auto& [at, n] : p.transmit_num_bytes)
            if (at == row) r.append_attribute(kTransmitNumBytesAttribute).set_value(std::to_string(n).c_str());
        ++row;
    }
    return save_xml_file(doc, file, error);
}

// The three files and an empty bin folder, as a new project has.
bool write_project(const fs::path& folder, const DecodedProject& p, std::string& error)
{
    std::error_code ec;
    fs::create_directory(folder / "bin", ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return save_par_gen(folder / kParGenFile, p.settings, error) &&
           save_frame_list(folder / kReceiveFile, p.receive, error) && save_transmit(folder / kTransmitFile, p, error);
}

// Where the project's compilation differs from the image (its checksum left
// out when `with_checksum` is false), one line per place in the project's
// words; empty when it compiles back byte for byte. With `skip_said`, the
// places the decoder's problems name already are left out.
std::vector<std::string> differences(const fs::path& folder, const std::string& image, bool with_checksum,
                                     bool skip_said)
{
    const CompileResult compiled = Compile_Bank(ProjectFiles::in_folder(folder));
    if (!compiled) return {compiled.error.message};
    const BankImage held = parse_bank(image);
    const std::size_t end = with_checksum ? image.size() : kChecksumOffset;
    std::vector<std::string> places;
    for (std::size_t i = 0; i < end; ++i) {
        if (compiled.bytes[i] == image[i]) continue;
        const std::string place = image_place(held, i);
        if (places.empty() || places.back() != place) places.push_back(place);
    }
    // Places the decoder has already said by row and PROFIBUS bytes.
    static constexpr const char* kSaid[] = {"identifier", "Data_Offset", "Start_Byte", "Num_Bytes", "Input_Length",
                                            "Output_Length", "Receive_Count", "Transmit_Count", "Baud_NMEA2000",
                                            "Baud_Second", "NMEA2000_Timeout"};
    std::vector<std::string> lines;
    for (const std::string& place : places) {
        bool said = false;
        for (const char* field : kSaid) said = said || (skip_said && place.ends_with(field));
        if (!said) lines.push_back(place + " holds a value no project compiles to");
    }
    return lines;
}

constexpr const char* kForceImports = "--force imports what a project can hold";

ImportOutcome refused(std::vector<std::string> reasons)
{
    ImportOutcome o = failed(ImportOutcome::Refused, reasons.front() + " (" + kForceImports + ")");
    o.reasons = std::move(reasons);
    return o;
}

// A hidden folder beside the project's place, removed unless it is renamed into place.
class StagingFolder {
public:
    // Made as any new folder is (mkdtemp's owner-only rights would stay on the project).
    explicit StagingFolder(const fs::path& projects)
    {
        std::random_device random;
        for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
            const fs::path candidate = projects / (".import-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) path_ = candidate;
        }
    }
    ~StagingFolder()
    {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& path() const { return path_; }
    bool move_to(const fs::path& target, std::string& error)
    {
        std::error_code ec;
        fs::rename(path_, target, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        path_.clear();
        return true;
    }

private:
    fs::path path_;
};

} // namespace

ImportOutcome import_bank(const fs::path& image_file, const fs::path& projects, const std::string& name, bool force)
{
    std::string image, error;
    if (!read_image(image_file, image, error)) return failed(ImportOutcome::FileError, error);
    const BankDecode decoded = decompile_bank(image);
    if (!decoded.ok) return failed(ImportOutcome::Refused, decoded.error);

    ImportOutcome outcome;
    if (!decoded.checksum_ok) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "the parameter section's checksum is 0x%08X, its bytes sum to 0x%08X",
                      decoded.checksum_stored, decoded.checksum_computed);
        if (!force) return failed(ImportOutcome::Refused, std::string(buf) + " (--force imports it all the same)");
        outcome.warnings.emplace_back(buf);
    }
    if (!decoded.problems.empty()) {
        std::vector<std::string> reasons;
        for (const ImageProblem& problem : decoded.problems) {
            reasons.push_back(problem.refused);
            if (!problem.kept.empty()) outcome.warnings.push_back(problem.kept);
        }
        if (!force) return refused(std::move(reasons));
    }

    if (const int message = check_new_project_name(projects, name); message != Project_Name_Ok)
        return name_refused(message);

    StagingFolder staging(projects);
    if (staging.path().empty())
        return failed(ImportOutcome::FileError, "cannot make a folder in \"" + projects.string() + "\"");
    if (!write_project(staging.path(), decoded.project, error)) return failed(ImportOutcome::FileError, error);

    // The image's own checksum aside, a project compiles to every byte of an
    // image our compiler made; anything else held values no project holds.
    std::vector<std::string> left =
        differences(staging.path(), image, decoded.checksum_ok, !decoded.problems.empty());
    if (!left.empty()) {
        if (!force) return refused(std::move(left));
        for (std::string& line : left) outcome.warnings.push_back(line + ": the project holds what it can");
    }

    // The name was free a moment ago; look again right before the folder appears.
    if (const int message = check_new_project_name(projects, name); message != Project_Name_Ok)
        return name_refused(message);
    const fs::path target = projects / name;
    if (!staging.move_to(target, error)) return failed(ImportOutcome::FileError, error);
    outcome.status = ImportOutcome::Done;
    outcome.project = target;
    return outcome;
}
