#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "configurator/generators/project_lists.h"
#include "support/temp_dir.h"

// A project folder in a temporary place, with the three files written from
// plain texts, as the editors (or a hand editor) would leave them.
class ProjectFolder {
public:
    ProjectFolder() { std::filesystem::create_directory(dir_.path() / "bin"); }

    const std::filesystem::path& path() const { return dir_.path(); }
    ProjectFiles files() const { return ProjectFiles::in_folder(dir_.path()); }

    // ParGen.xml with the given child elements, e.g. {{"NMEA2000_ID_DEV", "12"}}.
    void par_gen(const std::vector<std::pair<std::string, std::string>>& values) const
    {
        std::string xml = "<Par_Gen>";
        for (const auto& [name, text] : values) xml += "<" + name + ">" + text + "</" + name + ">";
        spit(dir_ / "ParGen.xml", xml + "</Par_Gen><!--SW_VERSION = 1.000-->");
    }
    // A frame list with one <row> per entry; each entry holds the row's attributes as XML text.
    void receive(const std::vector<std::string>& rows) const { list("Receive_NMEA_2000_Frames.xml", rows); }
    void transmit(const std::vector<std::string>& rows) const { list("Transmit_NMEA_2000_Frames.xml", rows); }

    void raw(const std::string& name, const std::string& bytes) const { spit(dir_ / name, bytes); }

private:
    void list(const std::string& name, const std::vector<std::string>& rows) const
    {
        std::string xml = "<ReceiveNMEA2000>";
        for (const auto& attrs : rows) xml += "<row " + attrs + "/>";
        spit(dir_ / name, xml + "</ReceiveNMEA2000><!--SW_VERSION = 1.000-->");
    }

    TempDir dir_;
};

// Receive row attributes as the receive editor writes them.
inline std::string rx_row(const std::string& pgn, const std::string& sa, const std::string& tp = "N",
                          const std::string& fp = "N", const std::string& start = "",
                          const std::string& num = "", const std::string& cancel = "N",
                          const std::string& onreq = "N", const std::string& time = "")
{
    return "PGN=\"" + pgn + "\" SourceAddress=\"" + sa + "\" TransportProtocol=\"" + tp + "\" FastPacket=\"" +
           fp + "\" StartByte=\"" + start + "\" NumBytes=\"" + num + "\" CancelData=\"" + cancel +
           "\" OnRequest=\"" + onreq + "\" OnReq_Time=\"" + time + "\" Mnemonic=\"\"";
}

// Transmit row attributes as the transmit editor writes them.
inline std::string tx_row(const std::string& prio, const std::string& pgn, const std::string& sa,
                          const std::string& onreq = "N", const std::string& change = "N",
                          const std::string& timer = "N", const std::string& time = "")
{
    return "Priority=\"" + prio + "\" PGN=\"" + pgn + "\" SourceAddress=\"" + sa + "\" OnRequest=\"" + onreq +
           "\" DataChange=\"" + change + "\" OnTimer=\"" + timer + "\" OnTimer_Time=\"" + time +
           "\" Mnemonic=\"\"";
}
