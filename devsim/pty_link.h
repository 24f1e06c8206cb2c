#pragma once
#include <filesystem>
#include <string>

namespace devsim {

// A pseudo-terminal pair in raw mode and a symbolic link naming its slave.
// The master is non-blocking. We keep a slave descriptor open ourselves so the
// master never reads a hang-up while the tool closes and reopens the port.
class PtyLink {
public:
    PtyLink() = default;
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    // Empty text on success, else what failed. An existing link whose target
    // is gone (left by a killed run) is replaced; anything else at the path
    // is left alone and refused.
    std::string open(const std::filesystem::path& link);

    // Closes both ends and removes the link if it still names our slave.
    void close();

    // Bytes we wrote that the port's user has not read yet.
    int unread_by_user() const;

    int master() const { return master_; }
    bool is_open() const { return master_ >= 0; }
    const std::string& slave_name() const { return slave_name_; }

private:
    std::string make_link(const std::filesystem::path& link);

    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    std::filesystem::path link_;
    bool linked_ = false;
};

} // namespace devsim
