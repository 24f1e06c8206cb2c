#pragma once
#include <span>
#include <string_view>

// The fixed runs of lines of the GSD file, in the order they are written;
// the computed parts go between them.
namespace gsd_template {

std::span<const std::string_view> head();        // the box top, before the contact lines
std::span<const std::string_view> general();     // box bottom, texts, general keywords up to Revision
std::span<const std::string_view> slave();       // after Ident_Number, up to Modular_Station
std::span<const std::string_view> user_prm();    // after the computed lengths, up to the module list
std::span<const std::string_view> slot_head();   // after the module list
std::span<const std::string_view> tail();        // after the slot lines

} // namespace gsd_template
