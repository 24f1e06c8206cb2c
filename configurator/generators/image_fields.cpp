/*
 * Converts a project's number text into a value that fits its place in the configuration image, or
 * explains why it does not fit.
 */
#include "configurator/generators/image_fields.h"

#include "common/text_to_number.h"

#include <algorithm>
#include <limits>

namespace {

std::string shown(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    return text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
}

} // namespace

std::optional<std::uint32_t> image_number(std::string_view text, std::int32_t fallback, const ImageField& field,
                                          std::string& why)
{
    const std::optional<std::int32_t> read = Try_Text_To_Number(text);
    // The fallback is returned without a check against field.max, so the caller must pass one the
    // field can hold.
    if (!read && !Has_Number_Shape(text)) return static_cast<std::uint32_t>(fallback);
    // The sign is tested before the cast: −1 would turn into 4294967295, which a 32-bit field
    // accepts.
    if (read && *read >= 0 && static_cast<std::uint32_t>(*read) <= field.max) return static_cast<std::uint32_t>(*read);
    // The number reader gives at most 2147483647, whatever the field could hold.
    const std::uint32_t most = std::min<std::uint32_t>(field.max, std::numeric_limits<std::int32_t>::max());
    // No value at this point means the text has the shape of a number but is beyond the reader's
    // range.
    const std::string reads = read ? "reads as " + std::to_string(*read)
                                   : "is too large for a whole number (2147483647 at most)";
    why = std::string(field.name) + " \"" + shown(text) + "\" " + reads + "; " + field.what + " must be 0 to " +
          std::to_string(most) + field.unit;
    return std::nullopt;
}
