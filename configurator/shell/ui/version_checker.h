#pragma once
#include <functional>
#include <string>

// The outcome of one version check. A check that could not be made is told
// apart from one that found no newer version, with the reason.
struct VersionAnswer {
    enum class Outcome { Newer, NotNewer, Failed };
    enum class Failure {
        None,
        NoAnswer,     // nothing within the time limit
        HttpStatus,   // the server answered with an error status: `http_status`
        Unreadable,   // an answer that is not a version
        NoConnection  // the connection could not be made: `detail` holds the system's words
    };
    Outcome outcome = Outcome::NotNewer;
    Failure failure = Failure::None;
    int http_status = 0;
    std::string detail;

    bool newer() const { return outcome == Outcome::Newer; }
    static VersionAnswer failed(Failure why, int status = 0, std::string words = {})
    {
        return {Outcome::Failed, why, status, std::move(words)};
    }
};

// Asks the maker's server whether a newer version of the configurator exists.
// `done` is called once, on the window thread, within a bounded time. The
// window stays responsive meanwhile. A checker overrides one of the two:
// the plain one answers "newer or not", failures counting as not.
class VersionChecker {
public:
    virtual ~VersionChecker() = default;
    virtual void Check_Version(std::function<void(bool newer)> done)
    {
        check_version([done = std::move(done)](const VersionAnswer& answer) { done(answer.newer()); });
    }
    virtual void check_version(std::function<void(const VersionAnswer&)> done)
    {
        Check_Version([done = std::move(done)](bool newer) {
            done({newer ? VersionAnswer::Outcome::Newer : VersionAnswer::Outcome::NotNewer});
        });
    }
};

// Answers "no newer version" at once.
class NoVersionChecker final : public VersionChecker {
public:
    void Check_Version(std::function<void(bool)> done) override { done(false); }
};
