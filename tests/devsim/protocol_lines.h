#pragma once
// Converter lines written the way the update tool writes them, built here
// independently of the simulator's own encoder so a shared mistake cannot hide.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace devsim_test {

inline std::string hex8(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// t1..t8 -> H(t4) H(t3) H(t2) H(t1) H(t8) H(t7) H(t6) H(t5)
inline std::string packed(const std::string& eight)
{
    const int order[8] = {3, 2, 1, 0, 7, 6, 5, 4};
    std::string out;
    char buf[4];
    for (int i : order) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(eight.at(static_cast<std::size_t>(i))));
        out += buf;
    }
    return out;
}

inline std::string frame_line(std::uint32_t id, const std::string& data_digits)
{
    return "SEND_PACKET=" + hex8(id) + data_digits + "08\r\n";
}

inline std::string setup_lines(const std::string& rate_digits)
{
    std::string map29 = "01000000", map11;
    for (int i = 0; i < 252; ++i) map29 += "FF";
    for (int i = 0; i < 256; ++i) map11 += "00";
    return "DISABLE BIN MODE\r\nDISABLE INFO MESSAGE\r\nBAUDRATE_CAN=" + rate_digits
           + "\r\nENABLE CAN RXTX\r\nMAPPA29=" + map29 + "\r\nMAPPA11=" + map11 + "\r\n";
}

inline std::string boot_request_lines()
{
    std::string out;
    for (int i = 0; i < 3; ++i) out += frame_line(0x2FFFFFFF, "0000000000000000");
    return out + frame_line(0x220559FF, "032B2D38859D8D06");
}

inline const std::string kFastRate = "BAUDRATE_CAN=000F4240\r\n";

// Data frames 22055000 + 8k with the "0" fill, then the length frame.
inline std::string command_lines(const std::string& text)
{
    std::string padded = text;
    while (padded.size() % 8 != 0) padded += '0';
    std::string out;
    for (std::size_t k = 0; k * 8 < padded.size(); ++k)
        out += frame_line(0x22055000u + 8u * static_cast<std::uint32_t>(k), packed(padded.substr(8 * k, 8)));
    char length[16];
    std::snprintf(length, sizeof length, "%03zu00000", text.size());
    return out + frame_line(0x220559FE, packed(length));
}

// Write command text: header, the bytes as hex, their XOR.
inline std::string write_text(std::uint32_t address, const std::string& code, const std::vector<std::uint8_t>& bytes,
                              int xor_adjust = 0)
{
    char head[32];
    std::snprintf(head, sizeof head, "00%06X%s%04zX", address, code.c_str(), bytes.size());
    std::string text = head;
    unsigned x = 0;
    char b[4];
    for (auto v : bytes) {
        std::snprintf(b, sizeof b, "%02X", v);
        text += b;
        x ^= v;
    }
    std::snprintf(b, sizeof b, "%02X", (x ^ static_cast<unsigned>(xor_adjust)) & 0xFF);
    return text + b;
}

inline std::string read_text(std::uint32_t address, unsigned count)
{
    char head[32];
    std::snprintf(head, sizeof head, "00%06X03%04X", address, count);
    return head;
}

struct Report {
    std::string id;
    std::string text; // the eight characters unpacked
};

// Splits "PR=" reports the way the tool reads them: identifier = 8
// characters, one separator, 16 data digits.
inline std::vector<Report> reports(const std::string& output)
{
    std::vector<Report> out;
    std::size_t at = output.find("PR=");
    while (at != std::string::npos) {
        const std::string rest = output.substr(at + 3, 25);
        Report r;
        r.id = rest.substr(0, 8);
        const std::string digits = rest.size() >= 25 ? rest.substr(9, 16) : std::string();
        for (int i : {3, 2, 1, 0, 7, 6, 5, 4})
            if (digits.size() == 16) r.text += static_cast<char>(std::stoi(digits.substr(2 * static_cast<std::size_t>(i), 2), nullptr, 16));
        out.push_back(r);
        at = output.find("PR=", at + 3);
    }
    return out;
}

} // namespace devsim_test
