#pragma once
#include <cstdint>
#include <string_view>

// The maker's contact data and the PROFIBUS ident number written into every
// GSD file. Kept here alone so that a change of address or a newly assigned
// ident number touches one place. Every text must stay plain ASCII and fit
// the 71 characters of a box line.
namespace vendor_info {

inline constexpr std::string_view Company = "Vantrel S.r.l.";
inline constexpr std::string_view Street = "Via dell'Artigianato, 18";
inline constexpr std::string_view Town = "35127 Padova (PD)";
inline constexpr std::string_view Country = "Veneto - Italy";
inline constexpr std::string_view Telephone = "+39 049 870 4180";
inline constexpr std::string_view Fax = "+39 049 870 4181";
inline constexpr std::string_view Email = "support@vantrel.example";

// Ident number of the converter's PROFIBUS slave interface.
inline constexpr std::uint16_t Ident_Number = 0x0B5A;

} // namespace vendor_info
