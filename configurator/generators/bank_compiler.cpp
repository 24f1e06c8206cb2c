/*
 * Compiles a project's receive list, transmit list and settings into one configuration image and
 * writes it to disk. Compile_Bank runs three passes over a shared BankImage; each loads its own
 * XML, turns texts into range-checked numbers and adds refusals to the shared CompileResult
 * instead of stopping at the first bad value. The image is serialised only when that list is still
 * empty, so a half-filled record from a refused row does not reach the bytes. Save_Bank and
 * write_bank_file take the finished result, so compiling has to come before saving.
 */
#include "configurator/generators/bank_compiler.h"

#include "common/path_ci.h"
#include "common/text_to_number.h"
#include "common/xml_file.h"
#include "configurator/generators/can_identifier.h"
#include "configurator/generators/image_fields.h"

#include <array>
#include <initializer_list>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The row number indexes the image tables directly, so this limit has to stay at or below
// kTableRecords (32).
constexpr std::size_t kMaxCompiledRows = kFrameRows;

// Keeps the first refusal in result.error and all of them in the list. The copy has to come before
// the move, which may leave `error` empty. A non-empty list is what later makes Compile_Bank
// withhold the image.
void refuse(CompileResult& result, GeneratorError error)
{
    if (result.errors.empty()) result.error = error;
    result.errors.push_back(std::move(error));
}

// Reads one row's numbers into image fields: the column's generator default
// for a text that is no number, and the end of the compilation for a number
// its field cannot hold.
class RowNumbers {
public:
    RowNumbers(const pugi::xml_node& row, const FrameListSchema& schema, const fs::path& file, std::size_t index,
               CompileResult& result)
        : row_(row), schema_(schema), file_(file), index_(index), result_(result)
    {
    }

    std::optional<std::uint32_t> operator()(int col, const ImageField& field) const
    {
        return read(row_cell(row_, schema_, col), schema_.column(col).generator_default, field);
    }
    std::optional<std::uint32_t> read(const char* text, std::int32_t fallback, const ImageField& field) const
    {
        std::string why;
        const std::optional<std::uint32_t> value = image_number(text, fallback, field, why);
        // An empty return means the refusal is already recorded, so the caller only has to skip
        // the value or the row. The index counts from 0, the row shown to the user from 1.
        if (!value)
            refuse(result_, {GeneratorError::Invalid, row_prefix(file_, index_) + why, file_.filename().string(),
                             static_cast<int>(index_ + 1), field.name});
        return value;
    }
    // A place the compiler computes (a data offset) that its 16 bits cannot hold.
    bool fits_word(const char* name, std::uint32_t value) const
    {
        // 65535 still passes and 65536 is refused. Without this test the later cast to 16 bits
        // would turn 65536 into 0 and lay the row over the data of the first one.
        if (value <= kImageWordMax) return true;
        refuse(result_, {GeneratorError::Invalid,
                         row_prefix(file_, index_) + name + " " + std::to_string(value) +
                             " is past the 65535 bytes a frame record can place",
                         file_.filename().string(), static_cast<int>(index_ + 1), ""});
        return false;
    }

private:
    // These members refer to the caller's objects, so a RowNumbers must not outlive its row, path
    // or result. The loops below build a new one for each row.
    const pugi::xml_node& row_;
    const FrameListSchema& schema_;
    const fs::path& file_;
    std::size_t index_;
    CompileResult& result_;
};

bool check(const pugi::xml_node& row, const FrameListSchema& schema, int col)
{
    return generator_check_on(row_cell(row, schema, col));
}

// Fails the compilation when `row` lacks one of `cols`, attributes that have no default.
bool require(const pugi::xml_node& row, const FrameListSchema& schema, std::initializer_list<int> cols,
             const fs::path& file, std::size_t index, CompileResult& result)
{
    // One call adds at most one refusal: a row that lacks two of the attributes is reported for
    // the one first_missing returns.
    const std::optional<int> missing = first_missing(row, schema, cols);
    if (missing) refuse(result, missing_attribute(file, index, schema.attribute(*missing)));
    return !missing;
}

// Loads an existing file into `doc`; false with the reader's words in `result`.
bool load(const fs::path& file, pugi::xml_document& doc, XmlLoadResult& loaded, CompileResult& result)
{
    if (auto error = load_project_file(file, doc, loaded)) {
        refuse(result, *error);
        return false;
    }
    // True does not promise any content. Callers still have to see XmlLoadStatus::Loaded before
    // they use loaded.root.
    return true;
}

// Fills the receive table and lays the rows' data end to end, each Data_Offset being the sum of
// the byte counts before it. Rows of 8, 20 and 8 bytes start at 0, 8 and 28 and give an
// Input_Length of 36. False means only that the file could not be loaded; refused rows show up in
// result.errors, not in the return value.
bool compile_receive(const fs::path& file, BankImage& image, CompileResult& result)
{
    using C = ReceiveCol;
    const FrameListSchema& rx = receive_schema();
    Param_Block& p = image.param;
    p.Receive_Table_Address = kReceiveTableAddress;
    pugi::xml_document doc;
    XmlLoadResult loaded;
    if (!load(file, doc, loaded, result)) return false;
    // Held in 32 bits so that a sum past 65535 stays visible to fits_word instead of wrapping
    // round.
    std::uint32_t offset = 0;
    if (loaded.status == XmlLoadStatus::Loaded) {
        const auto rows = list_rows(loaded.root, kMaxCompiledRows);
        p.Receive_Count = static_cast<std::uint32_t>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const pugi::xml_node& row = rows[i];
            if (!require(row, rx, {C::PGN, C::SourceAddress, C::TransportProtocol, C::CancelData}, file, i, result))
                continue;
            const RowNumbers number(row, rx, file, i, result);
            // Both numbers are read before either is tested, so a row with a bad PGN and a bad
            // source address reports the two together.
            const auto pgn = number(C::PGN, kReceivePgnField);
            const auto source = number(C::SourceAddress, kSourceAddressField);
            Frame_Record& r = image.receive[i];
            if (pgn && source) r.Frame_ID = receive_frame_id(*pgn, *source);
            std::uint8_t flags = 0;
            if (check(row, rx, C::TransportProtocol)) flags |= kReceiveTransportProtocol;
            if (check(row, rx, C::CancelData)) flags |= kReceiveCancelData;
            if (check(row, rx, C::OnRequest)) flags |= kReceiveOnRequest;
            if (check(row, rx, C::FastPacket)) flags |= kReceiveFastPacket;
            r.Flags = flags;
            // Only rows with one of these two flags choose their own byte range. For the others
            // StartByte and NumBytes are not even read, and the record covers one whole frame of 8
            // bytes from byte 0.
            if (flags & (kReceiveTransportProtocol | kReceiveFastPacket)) {
                if (!require(row, rx, {C::StartByte, C::NumBytes}, file, i, result)) continue;
                const auto start = number(C::StartByte, kStartByteField);
                const auto count = number(C::NumBytes, kNumBytesField);
                // A row dropped here adds nothing to the offset, so the rows after it get places
                // that are too low. That does no harm, because the recorded refusal already keeps
                // the image from being produced.
                if (!start || !count) continue;
                r.Start_Byte = static_cast<std::uint16_t>(*start);
                r.Num_Bytes = static_cast<std::uint16_t>(*count);
            } else {
                r.Start_Byte = 0;
                r.Num_Bytes = kFrameBytes;
            }
            if (!number.fits_word("its data offset", offset)) continue;
            r.Data_Offset = static_cast<std::uint16_t>(offset);
            offset += r.Num_Bytes;
            // The time is read and stored without looking at the OnRequest tick, so a number the
            // field cannot hold is refused on an unticked row too.
            if (const auto period = number(C::OnReq_Time, kRequestTimeField)) r.OnReq_Time = *period;
        }
    }
    p.Input_Length = offset;
    return true;
}

// Fills the transmit table. Unlike the receive list, a row's place is its index times 8 and not a
// running sum: the third row sits at 16, and three rows give an Output_Length of 24, whatever
// their byte counts say.
bool compile_transmit(const fs::path& file, BankImage& image, CompileResult& result)
{
    using C = TransmitCol;
    const FrameListSchema& tx = transmit_schema();
    Param_Block& p = image.param;
    p.Transmit_Table_Address = kTransmitTableAddress;
    p.Transmit_Count = 0;
    pugi::xml_document doc;
    XmlLoadResult loaded;
    if (!load(file, doc, loaded, result)) return false;
    if (loaded.status == XmlLoadStatus::Loaded) {
        const auto rows = list_rows(loaded.root, kMaxCompiledRows);
        p.Transmit_Count = static_cast<std::uint32_t>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const pugi::xml_node& row = rows[i];
            if (!require(row, tx, {C::Priority, C::PGN, C::SourceAddress}, file, i, result)) continue;
            const RowNumbers number(row, tx, file, i, result);
            const auto priority = number(C::Priority, kPriorityField);
            const auto pgn = number(C::PGN, kTransmitPgnField);
            const auto source = number(C::SourceAddress, kSourceAddressField);
            const auto period = number(C::OnTimer_Time, kTimerTimeField);
            // The byte count is read by attribute name and not through a schema column. For a
            // missing attribute pugixml gives an empty text rather than a null pointer, and
            // kFrameBytes is the fallback. The kImageWordMax limit keeps the cast to 16 bits below
            // from losing anything.
            const auto count = number.read(row.attribute(kTransmitNumBytesAttribute).value(), kFrameBytes,
                                           {kTransmitNumBytesAttribute, kImageWordMax, "", "a byte count"});
            // Tested only after all five reads, so one run reports each bad number of the row.
            if (!priority || !pgn || !source || !period || !count) continue;
            Frame_Record& r = image.transmit[i];
            r.Frame_ID = encode_can_identifier(*priority, *pgn, *source);
            std::uint8_t flags = 0;
            if (check(row, tx, C::OnRequest)) flags |= kTransmitOnRequest;
            if (check(row, tx, C::DataChange)) flags |= kTransmitDataChange;
            if (check(row, tx, C::OnTimer)) flags |= kTransmitOnTimer;
            r.Flags = flags;
            r.OnReq_Time = 0;
            r.OnTimer_Time = *period;
            r.Start_Byte = 0;
            r.Num_Bytes = static_cast<std::uint16_t>(*count);
            // No fits_word is needed here: with 32 records at most, the highest offset is 8 × 31 =
            // 248.
            r.Data_Offset = static_cast<std::uint16_t>(kFrameBytes * i);
        }
    }
    p.Output_Length = kFrameBytes * p.Transmit_Count;
    return true;
}

// Each value on its own: a missing element gives that value's generator
// default; a number its image field cannot hold ends the compilation.
std::optional<std::uint32_t> setting(const pugi::xml_node& root, ParGenField field, const fs::path& file,
                                     CompileResult& result, const char* what, std::uint32_t max = kImageLongMax,
                                     const char* unit = "")
{
    const SettingsElement& e = par_gen_element(field);
    const char* text = child_text_or_null(root, e.name);
    if (!text) return static_cast<std::uint32_t>(e.generator_default);
    std::string why;
    const std::optional<std::uint32_t> value = image_number(text, e.generator_default, {e.name, max, unit, what}, why);
    // Row 0 marks an error of the settings file, which has no rows; list errors count their rows
    // from 1.
    if (!value)
        refuse(result, {GeneratorError::Invalid, file.filename().string() + ": " + why, file.filename().string(), 0,
                        e.name});
    return value;
}

bool switch_on(const pugi::xml_node& root, ParGenField field)
{
    // A missing element counts as off. The pointer is tested first, so setting_switch_on is not
    // handed a null.
    const char* text = child_text_or_null(root, par_gen_element(field).name);
    return text && setting_switch_on(text);
}

// Overwrites the Param_Block defaults with the values of the settings file. When no file was
// loaded it returns true early and leaves those defaults standing: 250000 for both bit rates, a
// time-out of 5000 ms and NMEA 2000 address 1.
bool compile_settings(const fs::path& file, BankImage& image, CompileResult& result)
{
    using S = ParGenSettings;
    pugi::xml_document doc;
    XmlLoadResult loaded;
    if (!load(file, doc, loaded, result)) return false;
    if (loaded.status != XmlLoadStatus::Loaded) return true;
    Param_Block& p = image.param;
    const pugi::xml_node root = loaded.root;
    // The bit rate is a place in a list; any other place gives the default rate.
    const SettingsElement& rate = par_gen_element(&S::NMEA2000_BAUDRATE);
    const char* rate_text = child_text_or_null(root, rate.name);
    p.Baud_NMEA2000 =
        nmea2000_baud_for_index(rate_text ? Text_To_Number(rate_text, rate.generator_default) : rate.generator_default);
    // Both bit-rate fields carry the same value. On import decode_settings looks only at
    // Baud_NMEA2000.
    p.Baud_Second = p.Baud_NMEA2000;
    const auto timeout =
        setting(root, &S::NMEA2000_TIMEOUT, file, result, kTimeoutField.what, kTimeoutField.max, kTimeoutField.unit);
    // Seconds become milliseconds, so 5 is stored as 5000. The product is a 32-bit unsigned one
    // and would wrap above 4294967 seconds; timeout_seconds in the importer works modulo 2^32 for
    // that reason.
    if (timeout) p.NMEA2000_Timeout = *timeout * 1000u;
    p.NMEA2000_Options = switch_on(root, &S::NMEA2000_PEER_TO_PEER) ? 1u : 0u;
    const auto nmea_id = setting(root, &S::NMEA2000_ID_DEV, file, result, "an NMEA 2000 address");
    if (nmea_id) p.NMEA2000_Address = *nmea_id;
    const auto profibus_id = setting(root, &S::PROFIBUS_SLAVE_ID_DEV, file, result, "a PROFIBUS address");
    if (profibus_id) p.PROFIBUS_Address = *profibus_id;
    if (switch_on(root, &S::PROFIBUS_SLAVE_MODULE)) p.Module_Per_Frame = 1;
    // All three settings have been read by now, so a bad time-out does not hide a bad address.
    return timeout && nmea_id && profibus_id;
}

} // namespace

std::uint32_t nmea2000_baud_for_index(std::int32_t index)
{
    // The range is tested on the signed value. Once cast to size_t, a negative index would turn
    // into a huge one far past the end of the array.
    if (index < 0 || index >= static_cast<std::int32_t>(kNmea2000BitRates.size())) index = kNmea2000DefaultRateIndex;
    return kNmea2000BitRates[static_cast<std::size_t>(index)];
}

// Needs an exact match and gives the lowest index that has it. The importer turns an empty answer
// into a reported problem.
std::optional<std::int32_t> nmea2000_index_for_baud(std::uint32_t baud)
{
    for (std::size_t i = 0; i < kNmea2000BitRates.size(); ++i)
        if (kNmea2000BitRates[i] == baud) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

CompileResult Compile_Bank(const ProjectFiles& files)
{
    CompileResult result;
    BankImage image; // defaults: step one of the compilation, both tables zero
    // Each file on its own, so one run names every refusal of all three.
    compile_receive(files.receive, image, result);
    compile_transmit(files.transmit, image, result);
    compile_settings(files.par_gen, image, result);
    // The list decides here, not the passes' return values, because a pass that refused some rows
    // still returns true.
    if (!result.errors.empty()) return result;
    result.image = image;
    result.bytes = serialise_bank(image);
    result.ok = true;
    return result;
}

WriteResult write_bank_file(const CompileResult& compiled, const fs::path& target)
{
    // Turns away a failed compilation, or bytes of any other length than 4096, before the target
    // is touched, so an earlier bank.bin survives a failed run.
    if (!compiled.ok || compiled.bytes.size() != kBankSize)
        return {false, "Cannot write \"" + target.string() + "\": no compiled configuration image"};
    return write_file_atomic(target, compiled.bytes);
}

fs::path bank_path(const fs::path& project)
{
    return resolve_ci(project, fs::path("bin") / "bank.bin");
}

WriteResult Save_Bank(const CompileResult& compiled, const fs::path& project)
{
    // Without a project folder the relative path would land wherever the program runs.
    if (project.empty()) return {false, "Cannot write bank.bin: no project is open"};
    const fs::path target = bank_path(project);
    std::error_code ec;
    // The error_code overloads report failures without throwing. is_directory may set `ec` for a
    // folder that is merely missing; create_directories sets it anew, so the test after it sees
    // only a failure to create the folder.
    if (!fs::is_directory(target.parent_path(), ec)) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return {false, "Cannot write \"" + target.string() + "\": " + ec.message()};
    }
    return write_bank_file(compiled, target);
}
