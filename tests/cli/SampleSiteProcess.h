#pragma once

#include "tests/support/ChildProcess.h"

#include <QStringList>

#include <string>

namespace clitest {

/// The sample site (albumgrab-sample-site) run as a process of its own on 127.0.0.1 at a
/// port it picks. It stops when this object is destroyed, and by itself should the test
/// process die (it watches its standard input).
class SampleSiteProcess {
public:
    /// Starts the site with `options` added to its own; waits (generously) for its address.
    /// Throws std::runtime_error when it does not come up.
    explicit SampleSiteProcess(const QStringList& options = {});
    ~SampleSiteProcess();
    SampleSiteProcess(const SampleSiteProcess&) = delete;
    SampleSiteProcess& operator=(const SampleSiteProcess&) = delete;

    /// "http://127.0.0.1:<port>"
    const std::string& Base() const { return base_; }
    /// Stops the site and gives the requests it answered, one "<status> <method> <target>"
    /// line each, in order; the site must have been started with "--log".
    std::string StopAndReadLog();

private:
    agtest::RunningChild child_;
    std::string base_;
};

/// An http address on 127.0.0.1 at which nothing listens (connections are refused).
std::string DeadSiteBase();

} // namespace clitest
