#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The bit rate at which the device was last found on each port, kept
// between runs so that the next search tries it first.
//
// A small text file beside the tool window's settings (the user's
// configuration folder, "Orchestor/CAN_40918_Update.rates"), not QSettings:
// the search is logic without Qt and runs without a window too. One line per
// port, the newest first: the bit-rate index, a blank, the port's device
// path with symbolic links followed (so two names of one port share it).
// Written atomically; a memory that cannot be read or written only costs
// the order, never the run.
class RateMemory {
public:
    explicit RateMemory(std::filesystem::path file) : file_(std::move(file)) {}

    // $XDG_CONFIG_HOME, else $HOME/.config, + "Orchestor/CAN_40918_Update.rates";
    // empty when neither is set (then nothing is remembered).
    static std::filesystem::path default_file();

    std::optional<int> recall(const std::string& port) const;
    // Keeps the index of a rate the device answered a boot request at; false
    // when the file could not be written.
    bool remember(const std::string& port, int index) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};
