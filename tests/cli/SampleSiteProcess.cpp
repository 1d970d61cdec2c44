#include "tests/cli/SampleSiteProcess.h"

#include "tests/support/ClosedPort.h"

#include <chrono>
#include <stdexcept>

namespace clitest {

namespace {

using namespace std::chrono_literals;

/// The site at a port it picks, running until its input ends. A request log is kept to be
/// read back; any other message goes to the test's own standard error.
agtest::ChildOptions SiteOptions(const QStringList& options) {
    agtest::ChildOptions site;
    site.arguments = {"--port", "0", "--stop-on-eof"};
    for (const QString& option : options)
        site.arguments.push_back(option.toStdString());
    site.keepInputOpen = true;
    site.captureError = options.contains("--log");
    return site;
}

} // namespace

SampleSiteProcess::SampleSiteProcess(const QStringList& options)
    : child_(SAMPLE_SITE_EXE, SiteOptions(options)) {
    if (!child_.Started())
        throw std::runtime_error("the sample site did not start");
    if (!child_.WaitUntil([this] { return child_.Output().find('\n') != std::string::npos; }, 120s))
        throw std::runtime_error("the sample site gave no address");
    base_ = QString::fromStdString(child_.Output().substr(0, child_.Output().find('\n')))
                .trimmed()
                .toStdString();
    if (!base_.starts_with("http://127.0.0.1:"))
        throw std::runtime_error("the sample site gave no address: " + base_);
}

SampleSiteProcess::~SampleSiteProcess() {
    child_.Wait(30s);
}

std::string SampleSiteProcess::StopAndReadLog() {
    const agtest::ChildRun run = child_.Wait(30s);
    if (run.killedOverTime)
        throw std::runtime_error("the sample site did not stop");
    return run.error;
}

std::string DeadSiteBase() {
    return "http://127.0.0.1:" + std::to_string(agtest::ClosedPort());
}

} // namespace clitest
