#pragma once
#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/version_checker.h"

#include <QObject>
#include <chrono>
#include <cstddef>

// Asks the maker's server over plain HTTP/1.0 for the latest version of the
// configurator. Each check is one connection, bounded in time and in the
// size of the reply; whatever goes wrong is answered as a failed check, with
// its reason.
class HttpVersionChecker final : public QObject, public VersionChecker {
    Q_OBJECT
public:
    struct Limits {
        // The server is outside our control; the user should not wait long.
        std::chrono::milliseconds time_limit{5000};
        // A version reply is a dozen bytes; anything far larger is not one.
        std::size_t max_reply_bytes = 64 * 1024;
    };

    explicit HttpVersionChecker(MakerSite site, QObject* parent = nullptr);
    HttpVersionChecker(MakerSite site, Limits limits, QObject* parent = nullptr);

    // Checks under way are dropped with the checker, their callbacks uncalled.
    void check_version(std::function<void(const VersionAnswer&)> done) override;

    const MakerSite& site() const { return site_; }

private:
    MakerSite site_;
    Limits limits_;
};
