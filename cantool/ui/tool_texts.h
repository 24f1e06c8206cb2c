#pragma once
#include <QString>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cantool/boot/protocol/config_summary.h"
#include "common/update_texts.h"

// The update tool's texts: the string-table entries 1100–1199, English by
// default and taken from the same language files as the configurator's.
enum class UpdTxt : int {
#define ORCH_UPD_TXT_NAME(index, name, text) name = index,
    ORCH_UPDATE_TXT_ENTRIES(ORCH_UPD_TXT_NAME)
#undef ORCH_UPD_TXT_NAME
};

class ToolTexts {
public:
    static constexpr int kFirst = 1100, kCount = 100;

    ToolTexts(); // the built-in English texts

    // Applies the entries 1100–1199 of a language file; other lines are
    // ignored. False when the file cannot be read (the texts stay as they were).
    bool load(const std::filesystem::path& file);

    QString operator()(UpdTxt entry) const;
    // The text with %1, %2, … filled in.
    QString operator()(UpdTxt entry, const QString& a1) const { return (*this)(entry).arg(a1); }
    // An entry of the configurator's CAN update window (1000–1099) that the
    // tool shows too (the names of the paces); `english` without a file.
    QString shared(int index, const char* english) const;

private:
    std::array<std::string, kCount> texts_;
    std::map<int, std::string> shared_;
};

// The bit-rate selector's item `index` (bit_rates.h): "Search Baudrate" and
// the rates, the configurator's entries 1005–1016 in the tool's language.
QString bit_rate_item(const ToolTexts& t, int index);

// A search's result in words: "Device Found (@ 250 Kbit/s)" when the device
// answered a boot request at that rate, "Device found in its bootloader" when
// it was there already (its rate unknown); empty when not found.
QString found_words(const ToolTexts& t, int search_index);

// Read Project's one line over the configuration's data, in the tool's
// language: "Checksum OK · 250 kbit/s · PROFIBUS address 10 · 3 receive, 2
// transmit frames", or what is wrong.
QString config_summary_words(const ToolTexts& t, const ConfigSummary& summary);

// A status line's English text (cantool/boot/status_lines) in the tool's language.
QString tool_status_text(const ToolTexts& t, const std::string& english);

// Where the tool's windows take their language from: the name given on the
// command line (the configurator passes its own), else the one saved in the
// workspace's settings; looked up in the workspace's LANGUAGE/ first, then in
// the program folder's. Nothing when there is no such file (English stays).
std::optional<std::filesystem::path> tool_language_file(const std::string& language_option,
                                                        const std::filesystem::path& workspace,
                                                        const std::filesystem::path& program_folder);

// The workspace the configurator uses: `--workspace` when given, else the
// same rule as the configurator's (the program folder, or the user's data
// folder when the program folder is read-only or installed).
std::filesystem::path tool_workspace(const std::string& workspace_option, const std::filesystem::path& program_folder,
                                     const std::filesystem::path& user_data_folder);

// The user's data folder the configurator's workspace would be in.
std::filesystem::path user_data_folder();

// The device a PORT item opens, for messages: "/dev/ttyACM0" for
// "slcan:/dev/ttyACM0", "/dev/ttyUSB0" for "ttyUSB0".
QString port_device(const std::string& port);

// The permission advice for a port this user may not open, in the tool's language.
QString permission_advice(const ToolTexts& t, const QString& port);
