/*
 * Opens a pseudo-terminal pair, makes it raw and publishes its slave end under a symbolic link.
 * Failures come back as text, and the link is made last, so it never names a port that is still
 * being set up. A failed open() leaves its descriptors in the members, where close(), which the
 * destructor also runs, releases them.
 */
#include "devsim/pty_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace devsim {

namespace {
std::string os_error(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}
} // namespace

PtyLink::~PtyLink()
{
    close();
}

std::string PtyLink::open(const std::filesystem::path& link)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return os_error("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return os_error("grantpt/unlockpt");
    char name[256] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) return os_error("ptsname");
    slave_name_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) return os_error("open " + slave_name_);
    // Raw, so nothing echoes the tool's lines back or rewrites CR and LF
    // before the tool sets its own mode.
    termios tio{};
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    // Loop::read_pty() reads until nothing is left; on a blocking master its last read would stall
    // the whole loop.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return os_error("fcntl");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    return make_link(link);
}

std::string PtyLink::make_link(const std::filesystem::path& link)
{
    struct stat st {};
    // lstat() looks at the link itself and stat() follows it, so a dangling link passes the first
    // and fails the second. Only that case, or an empty path, goes on to the rename.
    if (::lstat(link.c_str(), &st) == 0) {
        struct stat target {};
        if (!S_ISLNK(st.st_mode)) return link.string() + " exists and is not a symbolic link";
        if (::stat(link.c_str(), &target) == 0)
            return link.string() + " is a link to something that exists; remove it if it is stale";
    }
    // Made aside and renamed over the path, so the link appears complete.
    const std::filesystem::path temp =
        link.parent_path() / (".devsim-" + std::to_string(::getpid()) + "-" + link.filename().string());
    ::unlink(temp.c_str());
    if (::symlink(slave_name_.c_str(), temp.c_str()) != 0) return os_error("symlink " + temp.string());
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        // Built before unlink(), which may overwrite errno.
        const std::string error = os_error("rename to " + link.string());
        ::unlink(temp.c_str());
        return error;
    }
    link_ = link;
    linked_ = true;
    return {};
}

int PtyLink::unread_by_user() const
{
    int n = 0;
    if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &n) != 0) return 0;
    return n;
}

void PtyLink::close()
{
    if (linked_) {
        char target[256] = {};
        const ssize_t n = ::readlink(link_.c_str(), target, sizeof target - 1);
        // Another run may have put its own link here since, so the target is compared first.
        // readlink() adds no terminator, hence the explicit length.
        if (n > 0 && slave_name_ == std::string(target, static_cast<std::size_t>(n))) ::unlink(link_.c_str());
        linked_ = false;
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

} // namespace devsim
