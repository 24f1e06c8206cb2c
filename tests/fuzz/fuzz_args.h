#pragma once
// A fuzz input as a program's arguments: NUL separates them.
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> split_arguments(const std::uint8_t* data, std::size_t size, std::size_t max_args)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\0') args.back() += static_cast<char>(data[i]);
        else if (args.size() < max_args) args.emplace_back();
    }
    return args;
}
