#include "tests/cli/SampleSiteProcess.h"

#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace clitest {

SampleSiteProcess::SampleSiteProcess(const QStringList& options) {
    process_.setProgram(SAMPLE_SITE_EXE);
    process_.setArguments(QStringList{"--port", "0", "--stop-on-eof"} + options);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

std::string DeadSiteBase() {
    // A port that the system just gave out and that is closed again at once.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback port");
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

} // namespace clitest
