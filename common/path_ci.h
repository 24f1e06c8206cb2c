#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/text.h"

// File and folder names are compared without regard to case, as on the
// system the product was first made for: "master" finds "MASTER"
// (equals_ignore_case comes with common/text.h).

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
