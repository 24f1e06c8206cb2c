#include "configurator/generators/bank_compiler.h"

#include "common/path_ci.h"
#include "common/text_to_number.h"
#include "common/xml_file.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxCompiledRows = 30;

std::uint32_t number(const pugi::xml_node& row, const char* name, std::int32_t fallback)
{
    return static_cast<std::uint32_t>(Text_To_Number(row.attribute(name).value(), fallback));
}

// Names the first attribute of `names` that `row` lacks, or nullptr.
const char* first_missing(const pugi::xml_node& row, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!row.attribute(name)) return name;
    return nullptr;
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
            if (const char* name = first_missing(row, {"PGN", "SourceAddress", "TransportProtocol", "CancelData"})) {
                result.error = missing_attribute(file, i, name);
                return false;
            }
            Frame_Record& r = image.receive[i];
            r.Frame_ID = number(row, "PGN", 0) * 256u + number(row, "SourceAddress", 0);
            std::uint8_t flags = 0;
            if (list_flag_on(row.attribute("TransportProtocol").value())) flags |= 0x01;
            if (list_flag_on(row.attribute("CancelData").value())) flags |= 0x02;
            if (list_flag_on(row.attribute("OnRequest").value())) flags |= 0x04;
            if (list_flag_on(row.attribute("FastPacket").value())) flags |= 0x08;
            r.Flags = flags;
            if (flags & 0x09) {
                if (const char* name = first_missing(row, {"StartByte", "NumBytes"})) {
                    result.error = missing_attribute(file, i, name);
                    return false;
                }
                r.Start_Byte = static_cast<std::uint16_t>(number(row, "StartByte", 0));
                r.Num_Bytes = static_cast<std::uint16_t>(number(row, "NumBytes", 0));
            } else {
                r.Start_Byte = 0;
                r.Num_Bytes = 8;
            }
            r.Data_Offset = static_cast<std::uint16_t>(offset);
            offset += r.Num_Bytes;
            r.OnReq_Time = number(row, "OnReq_Time", 0);
        }
    }
    p.Input_Length = offset;
    return true;
}

bool compile_transmit(const fs::path& file, BankImage& image, CompileResult& result)
{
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
            if (const char* name = first_missing(row, {"Priority", "PGN", "SourceAddress"})) {
                result.error = missing_attribute(file, i, name);
                return false;
            }
            Frame_Record& r = image.transmit[i];
            r.Frame_ID = number(row, "Priority", 0) * 67108864u + number(row, "PGN", 0) * 256u +
                         number(row, "SourceAddress", 0);
            std::uint8_t flags = 0;
            if (list_flag_on(row.attribute("OnRequest").value())) flags |= 0x01;
            if (list_flag_on(row.attribute("DataChange").value())) flags |= 0x02;
            if (list_flag_on(row.attribute("OnTimer").value())) flags |= 0x04;
            r.Flags = flags;
            r.OnReq_Time = 0;
            r.OnTimer_Time = number(row, "OnTimer_Time", 1000);
            r.Start_Byte = 0;
            r.Num_Bytes = static_cast<std::uint16_t>(number(row, "NumByte", 8));
            r.Data_Offset = static_cast<std::uint16_t>(8 * i);
        }
    }
    p.Output_Length = 8u * p.Transmit_Count;
    return true;
}

// Each value on its own: a missing element gives that value's default.
std::uint32_t setting(const pugi::xml_node& root, const char* name, std::int32_t fallback)
{
    const char* text = child_text_or_null(root, name);
    return static_cast<std::uint32_t>(text ? Text_To_Number(text, fallback) : fallback);
}

bool is_exactly_one(const pugi::xml_node& root, const char* name)
{
    const char* text = child_text_or_null(root, name);
    return text && std::strcmp(text, "1") == 0;
}

bool compile_settings(const fs::path& file, BankImage& image, CompileResult& result)
{
    pugi::xml_document doc;
    XmlLoadResult loaded;
    if (!load(file, doc, loaded, result)) return false;
    if (loaded.status != XmlLoadStatus::Loaded) return true;
    Param_Block& p = image.param;
    const pugi::xml_node root = loaded.root;
    p.Baud_NMEA2000 = nmea2000_baud_for_index(static_cast<std::int32_t>(setting(root, "NMEA2000_BAUDRATE", 5)));
    p.Baud_Second = p.Baud_NMEA2000;
    p.NMEA2000_Timeout = setting(root, "NMEA2000_TIMEOUT", 5) * 1000u;
    p.NMEA2000_Options = is_exactly_one(root, "NMEA2000_PEER_TO_PEER") ? 1u : 0u;
    p.NMEA2000_Address = setting(root, "NMEA2000_ID_DEV", 1);
    p.PROFIBUS_Address = setting(root, "PROFIBUS_SLAVE_ID_DEV", 10);
    if (is_exactly_one(root, "PROFIBUS_SLAVE_MODULE")) p.Module_Per_Frame = 1;
    return true;
}

} // namespace

std::uint32_t nmea2000_baud_for_index(std::int32_t index)
{
    static constexpr std::array<std::uint32_t, 9> kRates = {10000,  20000,  50000,  100000, 125000,
                                                            250000, 500000, 800000, 1000000};
    if (index < 0 || index >= static_cast<std::int32_t>(kRates.size())) return 250000;
    return kRates[static_cast<std::size_t>(index)];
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
