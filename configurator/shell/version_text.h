#pragma once
#include <string>
#include <string_view>

// The configurator's own version, as the maker's server writes versions.
inline constexpr const char* Own_Version = "1.000";
// What the server answers when it knows no version of the program.
inline constexpr const char* Unknown_Version_Reply = "VER. 0.000";

// A version text to a number: the part after the first blank, trimmed, must
// hold at least five characters; characters 1, 3, 4 and 5 (the second, the
// point, is skipped) form a decimal number. "VER. 2.015" gives 2015;
// anything that does not fit gives -1.
int Conv_Version(std::string_view Ver_str);

// Whether the server's reply names a version newer than ours. An empty
// reply (every failure ends as one) and "VER. 0.000" mean no.
bool reply_names_newer_version(std::string_view reply);

// What a reply that arrived says, for a user who must be told a check that
// failed apart from one that found nothing newer: a version ("VER. 1.002"),
// or the server's "VER. 0.000", or something that is neither (empty text,
// a web page, "VER. 10.01"), which is no answer to the question.
enum class VersionVerdict { Newer, NotNewer, Unreadable };
VersionVerdict judge_version_reply(std::string_view reply);
