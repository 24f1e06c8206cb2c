#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"

// The inverse of the image compiler: a configuration image back into the
// values of a project. Mnemonics are not in the image and stay empty; what
// the image does not hold (the PROFIBUS bit rate) keeps its default.
struct DecodedProject {
    ParGenSettings settings;
    FrameList receive{receive_schema()};
    FrameList transmit{transmit_schema()};
    // Transmit rows whose byte count is not the usual 8 (NumByte attribute), by row from 1.
    std::vector<std::pair<int, std::uint16_t>> transmit_num_bytes;
};

// One thing an image holds that a checked project would not. `refused` says
// what and where (list, row, PROFIBUS bytes, identifier bits); `kept` says
// what the project made with --force holds instead, naming the same row.
struct ImageProblem {
    std::string refused;
    std::string kept;
};

struct BankDecode {
    bool ok = false;           // false: the bytes cannot be read as an image at all
    std::string error;         // when !ok
    bool checksum_ok = false;  // the parameter section's sum matches its checksum
    std::uint32_t checksum_stored = 0, checksum_computed = 0;
    // Values no project compiles to, or that the editors refuse (counts past
    // 30, identifier bits, rows laid over each other, …), by list and row.
    std::vector<ImageProblem> problems;
    DecodedProject project;
};

BankDecode decompile_bank(std::string_view bytes);

// A uint32 written so that Text_To_Number reads it back as the same 32-bit
// pattern: decimal up to 2147483647, "0x…" above.
std::string number_text(std::uint32_t value);
