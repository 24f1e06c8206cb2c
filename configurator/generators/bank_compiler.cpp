#include "configurator/generators/bank_compiler.h"

#include "common/path_ci.h"
#include "common/text_to_number.h"
#include "common/xml_file.h"

#include <array>
#include <initializer_list>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxCompiledRows = kFrameRows;

// A cell as a number: the column's generator default when it does not convert.
std::uint32_t number(const pugi::xml_node& row, const FrameListSchema& schema, int col)
{
    return static_cast<std::uint32_t>(Text_To_Number(row_cell(row, schema, col), schema.column(col).generator_default));
}

bool check(const pugi::xml_node& row, const FrameListSchema& schema, int col)
{
    return generator_check_on(row_cell(row, schema, col));
}

// Fails the compilation when `row` lacks one of `cols`, attributes that have no default.
bool require(const pugi::xml_node& row, const FrameListSchema& schema, std::initializer_list<int> cols,
             const fs::path& file, std::size_t index, CompileResult& result)
{
    const std::optional<int> missing = first_missing(row, schema, cols);
    if (missing) result.error = missing_attribute(file, index, schema.attribute(*missing));
    return !missing;
}

// Loads an existing file into `doc`; false with the reader's words in `result`.
bool load(const fs::path& file, pugi::xml_document& doc, XmlLoadResult& loaded, CompileResult& result)
{
    if (auto error = load_project_file(file, doc, loaded)) {
        result.error = *error;
        return false;
    }
    return true;
}

bool compile_receive(const fs::path& file, BankImage& image, CompileResult& result)
{
    using C = ReceiveCol;
    const FrameListSchema& rx = receive_schema();
    Param_Block& p = image.param;
    p.Receive_Table_Address = kReceiveTableAddress;
    pugi::xml_document doc;
    XmlLoadResult loaded;
    if (!load(file, doc, loaded, result)) return false;
    std::uint32_t offset = 0;
    if (loaded.status == XmlLoadStatus::Loaded) {
        const auto rows = list_rows(loaded.root, kMaxCompiledRows);
        p.Receive_Count = static_cast<std::uint32_t>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const pugi::xml_node& row = rows[i];
            if (!require(row, rx, {C::PGN, C::SourceAddress, C::TransportProtocol, C::CancelData}, file, i, result))
                return false;
            Frame_Record& r = image.receive[i];
            r.Frame_ID = number(row, rx, C::PGN) * 256u + number(row, rx, C::SourceAddress);
            std::uint8_t flags = 0;
            if (check(row, rx, C::TransportProtocol)) flags |= kReceiveTransportProtocol;
            if (check(row, rx, C::CancelData)) flags |= kReceiveCancelData;
            if (check(row, rx, C::OnRequest)) flags |= kReceiveOnRequest;
            if (check(row, rx, C::FastPacket)) flags |= kReceiveFastPacket;
            r.Flags = flags;
            if (flags & (kReceiveTransportProtocol | kReceiveFastPacket)) {
                if (!require(row, rx, {C::StartByte, C::NumBytes}, file, i, result)) return false;
                r.Start_Byte = static_cast<std::uint16_t>(number(row, rx, C::StartByte));
                r.Num_Bytes = static_cast<std::uint16_t>(number(row, rx, C::NumBytes));
            } else {
                r.Start_Byte = 0;
                r.Num_Bytes = kFrameBytes;
            }
            r.Data_Offset = static_cast<std::uint16_t>(offset);
            offset += r.Num_Bytes;
            r.OnReq_Time = number(row, rx, C::OnReq_Time);
        }
    }
    p.Input_Length = offset;
    return true;
}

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
            if (!require(row, tx, {C::Priority, C::PGN, C::SourceAddress}, file, i, result)) return false;
            Frame_Record& r = image.transmit[i];
            r.Frame_ID = number(row, tx, C::Priority) * 67108864u + number(row, tx, C::PGN) * 256u +
                         number(row, tx, C::SourceAddress);
            std::uint8_t flags = 0;
            if (check(row, tx, C::OnRequest)) flags |= kTransmitOnRequest;
            if (check(row, tx, C::DataChange)) flags |= kTransmitDataChange;
            if (check(row, tx, C::OnTimer)) flags |= kTransmitOnTimer;
            r.Flags = flags;
            r.OnReq_Time = 0;
            r.OnTimer_Time = number(row, tx, C::OnTimer_Time);
            r.Start_Byte = 0;
            r.Num_Bytes = static_cast<std::uint16_t>(
                Text_To_Number(row.attribute(kTransmitNumBytesAttribute).value(), kFrameBytes));
            r.Data_Offset = static_cast<std::uint16_t>(kFrameBytes * i);
        }
    }
    p.Output_Length = kFrameBytes * p.Transmit_Count;
    return true;
}

// Each value on its own: a missing element gives that value's generator default.
std::uint32_t setting(const pugi::xml_node& root, ParGenField field)
{
    const SettingsElement& e = par_gen_element(field);
    const char* text = child_text_or_null(root, e.name);
    return static_cast<std::uint32_t>(text ? Text_To_Number(text, e.generator_default) : e.generator_default);
}

bool switch_on(const pugi::xml_node& root, ParGenField field)
{
    const char* text = child_text_or_null(root, par_gen_element(field).name);
    return text && setting_switch_on(text);
}

bool compile_settings(const fs::path& file, BankImage& image, CompileResult& result)
{
    using S = ParGenSettings;
    pugi::xml_document doc;
    XmlLoadResult loaded;
    if (!load(file, doc, loaded, result)) return false;
    if (loaded.status != XmlLoadStatus::Loaded) return true;
    Param_Block& p = image.param;
    const pugi::xml_node root = loaded.root;
    p.Baud_NMEA2000 = nmea2000_baud_for_index(static_cast<std::int32_t>(setting(root, &S::NMEA2000_BAUDRATE)));
    p.Baud_Second = p.Baud_NMEA2000;
    p.NMEA2000_Timeout = setting(root, &S::NMEA2000_TIMEOUT) * 1000u;
    p.NMEA2000_Options = switch_on(root, &S::NMEA2000_PEER_TO_PEER) ? 1u : 0u;
    p.NMEA2000_Address = setting(root, &S::NMEA2000_ID_DEV);
    p.PROFIBUS_Address = setting(root, &S::PROFIBUS_SLAVE_ID_DEV);
    if (switch_on(root, &S::PROFIBUS_SLAVE_MODULE)) p.Module_Per_Frame = 1;
    return true;
}

} // namespace

std::uint32_t nmea2000_baud_for_index(std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(kNmea2000BitRates.size())) index = kNmea2000DefaultRateIndex;
    return kNmea2000BitRates[static_cast<std::size_t>(index)];
}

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
    if (!compile_receive(files.receive, image, result)) return result;
    if (!compile_transmit(files.transmit, image, result)) return result;
    if (!compile_settings(files.par_gen, image, result)) return result;
    result.image = image;
    result.bytes = serialise_bank(image);
    result.ok = true;
    return result;
}

WriteResult write_bank_file(const CompileResult& compiled, const fs::path& target)
{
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
    if (!fs::is_directory(target.parent_path(), ec)) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return {false, "Cannot write \"" + target.string() + "\": " + ec.message()};
    }
    return write_bank_file(compiled, target);
}
