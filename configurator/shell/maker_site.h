#pragma once
#include <string>

// The maker's web site: home page, download page and the version query all
// live on this host.
inline constexpr const char* kMakerHost = "http://www.vantrel.com";
inline constexpr const char* kMakerShownAddress = "www.vantrel.com";

inline std::string maker_home_url() { return std::string(kMakerHost) + "/HOME/default.asp?frompg=SW40918"; }
inline std::string maker_download_url() { return std::string(kMakerHost) + "/Home/download/download.asp#DV40918"; }
