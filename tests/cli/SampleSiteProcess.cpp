#include "tests/cli/SampleSiteProcess.h"

#include "tests/support/ClosedPort.h"

#include <stdexcept>

namespace clitest {

SampleSiteProcess::SampleSiteProcess(const QStringList& options) {
    process_.setProgram(SAMPLE_SITE_EXE);
    process_.setArguments(QStringList{"--port", "0", "--stop-on-eof"} + options);
    // A request log is kept to be read back; any other message goes to the test's own.
    process_.setProcessChannelMode(options.contains("--log") ? QProcess::SeparateChannels
                                                             : QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(60000))
        throw std::runtime_error("the sample site did not start");
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(120000))
            throw std::runtime_error("the sample site gave no address");
    }
    base_ = process_.readLine().trimmed().toStdString();
    if (!base_.starts_with("http://127.0.0.1:"))
        throw std::runtime_error("the sample site gave no address: " + base_);
}

SampleSiteProcess::~SampleSiteProcess() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000)) {
        process_.kill();
        process_.waitForFinished(30000);
    }
}

std::string SampleSiteProcess::StopAndReadLog() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000))
        throw std::runtime_error("the sample site did not stop");
    return process_.readAllStandardError().toStdString();
}

std::string DeadSiteBase() {
    return "http://127.0.0.1:" + std::to_string(agtest::ClosedPort());
}

} // namespace clitest
