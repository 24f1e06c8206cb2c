#pragma once
// Valid project files for the fuzz targets: the files an input does not
// replace come from one of these sets, so the compiler and the GSD generator
// get past reading and reach the values.
#include <array>
#include <string>

struct ProjectSeedSet {
    const char* par_gen;
    const char* receive;
    const char* transmit;
};

inline const std::array<ProjectSeedSet, 3>& project_seed_sets()
{
    static const std::array<ProjectSeedSet, 3> sets = {{
        // One module per frame, a mix of single frames, fast packet and transport protocol.
        {"<Par_Gen><NMEA2000_BAUDRATE>5</NMEA2000_BAUDRATE><NMEA2000_TIMEOUT>5</NMEA2000_TIMEOUT>"
         "<NMEA2000_PEER_TO_PEER>1</NMEA2000_PEER_TO_PEER><NMEA2000_ID_DEV>12</NMEA2000_ID_DEV>"
         "<PROFIBUS_SLAVE_ID_DEV>10</PROFIBUS_SLAVE_ID_DEV><PROFIBUS_SLAVE_MODULE>1</PROFIBUS_SLAVE_MODULE>"
         "</Par_Gen><!--SW_VERSION = 1.000-->",
         "<ReceiveNMEA2000>"
         "<row PGN=\"127250\" SourceAddress=\"1\" TransportProtocol=\"N\" FastPacket=\"N\" StartByte=\"\" "
         "NumBytes=\"\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"\" Mnemonic=\"Heading\"/>"
         "<row PGN=\"129029\" SourceAddress=\"2\" TransportProtocol=\"N\" FastPacket=\"S\" StartByte=\"0\" "
         "NumBytes=\"43\" CancelData=\"S\" OnRequest=\"N\" OnReq_Time=\"\" Mnemonic=\"GNSS\"/>"
         "<row PGN=\"126464\" SourceAddress=\"3\" TransportProtocol=\"S\" FastPacket=\"N\" StartByte=\"0\" "
         "NumBytes=\"100\" CancelData=\"N\" OnRequest=\"S\" OnReq_Time=\"2000\" Mnemonic=\"\"/>"
         "</ReceiveNMEA2000><!--SW_VERSION = 1.000-->",
         "<TransmitNMEA2000>"
         "<row Priority=\"3\" PGN=\"127488\" SourceAddress=\"12\" OnRequest=\"N\" DataChange=\"S\" "
         "OnTimer=\"S\" OnTimer_Time=\"100\" Mnemonic=\"Engine\"/>"
         "<row Priority=\"6\" PGN=\"130311\" SourceAddress=\"12\" OnRequest=\"S\" DataChange=\"N\" "
         "OnTimer=\"N\" OnTimer_Time=\"\" Mnemonic=\"\"/>"
         "</TransmitNMEA2000><!--SW_VERSION = 1.000-->"},
        // One module for all, a single receive row, no transmit rows.
        {"<Par_Gen><NMEA2000_BAUDRATE>3</NMEA2000_BAUDRATE><NMEA2000_TIMEOUT>60</NMEA2000_TIMEOUT>"
         "<NMEA2000_ID_DEV>200</NMEA2000_ID_DEV><PROFIBUS_SLAVE_ID_DEV>125</PROFIBUS_SLAVE_ID_DEV>"
         "<PROFIBUS_SLAVE_MODULE>0</PROFIBUS_SLAVE_MODULE></Par_Gen><!--SW_VERSION = 1.000-->",
         "<ReceiveNMEA2000><row PGN=\"130306\" SourceAddress=\"255\" TransportProtocol=\"N\" "
         "FastPacket=\"N\" StartByte=\"\" NumBytes=\"\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"\" "
         "Mnemonic=\"Wind\"/></ReceiveNMEA2000><!--SW_VERSION = 1.000-->",
         "<TransmitNMEA2000></TransmitNMEA2000><!--SW_VERSION = 1.000-->"},
        // Settings left to their defaults, transmit rows only.
        {"<Par_Gen></Par_Gen><!--SW_VERSION = 1.000-->",
         "<ReceiveNMEA2000></ReceiveNMEA2000><!--SW_VERSION = 1.000-->",
         "<TransmitNMEA2000><row Priority=\"7\" PGN=\"59904\" SourceAddress=\"0\" OnRequest=\"N\" "
         "DataChange=\"N\" OnTimer=\"S\" OnTimer_Time=\"1000\" Mnemonic=\"Request\"/>"
         "</TransmitNMEA2000><!--SW_VERSION = 1.000-->"},
    }};
    return sets;
}
