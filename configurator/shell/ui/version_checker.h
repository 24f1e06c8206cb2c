#pragma once
#include <functional>

// Asks the maker's server whether a newer version of the configurator exists.
// `done` is called once, on the window thread, within a bounded time; any
// failure answers false. The window stays responsive meanwhile.
class VersionChecker {
public:
    virtual ~VersionChecker() = default;
    virtual void Check_Version(std::function<void(bool newer)> done) = 0;
};

// Answers "no newer version" at once.
class NoVersionChecker final : public VersionChecker {
public:
    void Check_Version(std::function<void(bool)> done) override { done(false); }
};
