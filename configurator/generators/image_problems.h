#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "configurator/generators/bank_image.h"

struct ImageProblem;

// What an image holds that no checked project compiles to, said by list, row,
// PROFIBUS bytes and identifier bits: never by a place in the image file.

// Identifier bits that the editors' values never set (a priority over 7, a
// PGN over 0x1FFFF, bits 29-31 outside a CAN identifier), for one row.
void identifier_problems(std::uint32_t frame_id, bool receive, int row, std::vector<ImageProblem>& out);

// Rows whose PROFIBUS bytes are not where a project lays them (one after
// another in list order), rows laid over each other, single frames whose
// record does not carry their 8 bytes, and data lengths that are not the sum
// of the rows. With --force a project puts each such row elsewhere; `kept`
// names the row and both byte ranges.
void layout_problems(const BankImage& image, std::vector<ImageProblem>& out);

// Where a byte of the image lies, in a project's words: "receive row 2's
// Flags", "transmit slot 31 (after the list's 3 rows)", "the parameter
// section's NMEA2000_Options", "a reserved place of the parameter section".
std::string image_place(const BankImage& image, std::size_t offset);

// "bytes 4–11", or "byte 4" for a single byte.
std::string byte_range_text(std::uint32_t first, std::uint32_t count);
