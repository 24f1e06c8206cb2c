/*
 * Turns the tool's states and results into words for the window, in the chosen language. A
 * ToolTexts starts with built-in English, and load lays a language file over it, so entries the
 * file lacks keep their English. The free functions pick an entry through it and fill in rates,
 * checksums or ports. The rest settles which language file, workspace and data folder apply.
 */
#include "cantool/ui/tool_texts.h"

#include "cantool/boot/worker/requests.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/can/open_channel.h"
#include "cantool/link/bit_rates.h"
#include "cantool/link/serial_port.h"
#include "common/bytes.h"
#include "common/lang_file.h"
#include "common/path_ci.h"
#include "common/workspace_rule.h"

#include <QStandardPaths>

namespace fs = std::filesystem;

ToolTexts::ToolTexts()
{
// Each entry lands at its index less kFirst, so the entry numbered kFirst takes slot 0 and lookups
// have words before any file is loaded.
#define ORCH_UPD_TXT_DEFAULT(index, name, text) texts_[index - kFirst] = text;
    ORCH_UPDATE_TXT_ENTRIES(ORCH_UPD_TXT_DEFAULT)
#undef ORCH_UPD_TXT_DEFAULT
}

bool ToolTexts::load(const fs::path& file)
{
    // An unreadable file returns false before any text changes.
    const auto lines = read_lang_file_lines(file);
    if (!lines) return false;
    for (const std::string& line : *lines) {
        // The limit is one past the last own entry; the store into texts_ tests only the lower end
        // and relies on it.
        auto entry = parse_lang_line(line, kFirst + kCount);
        if (!entry || entry->first < 1000) continue;
        // Indices from 1000 up to kFirst go to shared_, whose English the caller of shared
        // supplies. A repeated index keeps its last text.
        if (entry->first >= kFirst) texts_[static_cast<std::size_t>(entry->first - kFirst)] = entry->second;
        else shared_[entry->first] = entry->second;
    }
    return true;
}

QString ToolTexts::shared(int index, const char* english) const
{
    const auto it = shared_.find(index);
    return QString::fromStdString(it == shared_.end() ? std::string(english) : it->second);
}

QString bit_rate_item(const ToolTexts& t, int index)
{
    // Index 2 reads entry 1007. The table lookup runs even when a translation exists, so an index
    // outside the table throws.
    return t.shared(1005 + index, bit_rate_table().at(static_cast<std::size_t>(index)).selector);
}

QString found_words(const ToolTexts& t, int search_index)
{
    // Tested before the rate lookup, because this result carries no bit rate to name.
    if (search_index == Found_In_Bootloader) return t(UpdTxt::UpdFoundInBoot);
    const std::string rate = STR_Baudrate(search_index);
    if (search_index <= 0 || rate.empty()) return {};
    return t(UpdTxt::UpdDeviceFound, QString::fromStdString(rate));
}

QString config_summary_words(const ToolTexts& t, const ConfigSummary& s)
{
    // Erased goes first, so a blank configuration is not reported as a checksum error.
    if (s.erased) return t(UpdTxt::UpdSummaryErased);
    if (!s.checksum_ok)
        return t(UpdTxt::UpdSummaryChecksumWrong)
            .arg(QString::fromStdString(hex_upper(s.checksum_stored, 8)),
                 QString::fromStdString(hex_upper(s.checksum_computed, 8)));
    // 12000000 gives "12 Mbit/s", 1500000 gives "1500 kbit/s" and 187500 gives "187.5 kbit/s".
    const std::uint32_t bits = s.bit_rate;
    QString rate;
    if (bits >= 1000000 && bits % 1000000 == 0) rate = QStringLiteral("%1 Mbit/s").arg(bits / 1000000);
    else if (bits % 1000 == 0) rate = QStringLiteral("%1 kbit/s").arg(bits / 1000);
    else rate = QStringLiteral("%1 kbit/s").arg(bits / 1000.0, 0, 'f', 1);
    return t(UpdTxt::UpdSummary)
        .arg(rate, QString::number(s.profibus_address), QString::number(s.receive_count),
             QString::number(s.transmit_count));
}

QString tool_status_text(const ToolTexts& t, const std::string& english)
{
    static const std::pair<const char*, UpdTxt> table[] = {
        {"Waiting...", UpdTxt::UpdWaiting},
        {"Not Used", UpdTxt::UpdNotUsed},
        {"OK", UpdTxt::UpdOk},
        {"Device Not Found", UpdTxt::UpdDeviceNotFound},
        {"PROTECTION", UpdTxt::UpdProtection},
        {"Write in Progress...", UpdTxt::UpdWriteInProgress},
        {"Read in Progress...", UpdTxt::UpdReadInProgress},
        {"Error", UpdTxt::UpdError},
        {"Error After Read", UpdTxt::UpdErrorAfterRead},
        {"File Firmware not found", UpdTxt::UpdFirmwareNotFound},
        {"File Project not found", UpdTxt::UpdProjectNotFound},
    };
    // The match is exact, case included; a status without an entry is shown unchanged.
    for (const auto& [text, entry] : table)
        if (english == text) return t(entry);
    return QString::fromStdString(english);
}

QString ToolTexts::operator()(UpdTxt entry) const
{
    const int i = static_cast<int>(entry) - kFirst;
    // An entry outside the table gives an empty string instead of reading past the array.
    if (i < 0 || i >= kCount) return {};
    return QString::fromStdString(texts_[static_cast<std::size_t>(i)]);
}

std::optional<fs::path> tool_language_file(const std::string& language_option, const fs::path& workspace,
                                           const fs::path& program_folder)
{
    const std::string language = language_option.empty() ? workspace_language(workspace) : language_option;
    std::vector<fs::path> folders;
    // The workspace comes first, so its language folder is searched ahead of the program's.
    for (const fs::path& base : {workspace, program_folder}) {
        if (base.empty()) continue;
        folders.push_back(find_entry_ci(base, "LANGUAGE").value_or(base / "LANGUAGE"));
    }
    if (auto file = find_language_file(folders, language)) return file;
    // As the configurator does: a language without its file falls back to English.
    return find_language_file(folders, "English");
}

fs::path tool_workspace(const std::string& workspace_option, const fs::path& program_folder,
                        const fs::path& user_data)
{
    if (!workspace_option.empty()) {
        std::error_code ec;
        // A relative option is resolved against the current directory: "ws/../plant" started in
        // /home becomes /home/plant. Normalising works on the text alone and does not follow
        // links.
        return fs::absolute(workspace_option, ec).lexically_normal();
    }
    return default_workspace(program_folder, user_data);
}

fs::path user_data_folder()
{
    // The configurator's own data folder (its application name is "Orchestor").
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without this test the result would be a relative "Orchestor" under the current directory.
    if (generic.isEmpty()) return {};
    return fs::path(generic.toStdString()) / "Orchestor";
}

QString port_device(const std::string& port)
{
    return QString::fromStdString(device_path(read_port(port).device));
}

QString permission_advice(const ToolTexts& t, const QString& port)
{
    // The two commands stand on lines of their own between the words.
    return t(UpdTxt::UpdPermission)
        .arg(port, QStringLiteral("\n    sudo usermod -aG dialout $USER\n"),
             QStringLiteral("\n/etc/udev/rules.d/99-can-converter.rules:\n"
                            "    SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", MODE=\"0666\"\n"));
}
