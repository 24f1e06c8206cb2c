#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

// File and folder names are compared without regard to case, as on the
// system the product was first made for: "master" finds "MASTER".

bool equals_ignore_case(std::string_view a, std::string_view b);

// The entry of `folder` whose name equals `name` ignoring case; an exact
// match wins over other spellings.
std::optional<std::filesystem::path> find_entry_ci(const std::filesystem::path& folder,
                                                   std::string_view name);

// Resolves `relative` below `base` one component at a time, each ignoring
// case. Components that do not exist are kept as written, so the result can
// also name a file still to be created.
std::filesystem::path resolve_ci(const std::filesystem::path& base,
                                 const std::filesystem::path& relative);

// Whether `name` exists in `folder` in any mix of case.
bool exists_ci(const std::filesystem::path& folder, std::string_view name);
