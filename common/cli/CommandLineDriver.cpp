#include "CommandLineDriver.h"

#include "CliErrors.h"
#include "ConsoleWindow.h"
#include "ExitStatus.h"
#include "InterruptWatch.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ag::cli {

namespace {

constexpr const char* kNoPhotoCount =
    "На странице альбома не найдено число фотографий: скачивать нечего. Проверьте ссылку на "
    "альбом.";
constexpr const char* kNoPhotoLinks =
    "На странице альбома не найдено ни одной ссылки на фотографию: скачивать нечего.";

bool StatusIsLive() {
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) && !(term && std::strcmp(term, "dumb") == 0);
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

/// A failure's message as a terminal shows it: line breaks as "\n" alone.
std::string ForTerminal(std::string message) {
    std::string text;
    for (char c : message)
        if (c != '\r')
            text += c;
    return text;
}

int RunJob(const Invocation& invocation, const JobRunner& job) {
    const InterruptWatch watch;
    ConsoleWindow window({invocation.album, invocation.folder, invocation.skipExisting}, std::cerr,
                         {StatusIsLive(), TerminalColumns}, InterruptWatch::Presses);
    JobResult result;
    try {
        result = job(window, invocation.siteBase);
    } catch (const std::exception& failure) {
        window.CloseStatusLine();
        // After the second Ctrl-C any failure is the abandoned request or pump.
        if (InterruptWatch::AbortRequested()) {
            std::cerr << EInterrupted().what() << std::endl;
            return kExitInterrupted;
        }
        std::cerr << ForTerminal(failure.what()) << std::endl;
        return dynamic_cast<const EEmptyAlbum*>(&failure) ? kExitEmptyAlbum : kExitFailure;
    }
    window.CloseStatusLine();
    switch (result.end) {
    case JobResult::End::NoPhotoCount:
        std::cerr << kNoPhotoCount << std::endl;
        return kExitEmptyAlbum;
    case JobResult::End::NoPhotoLinks:
        std::cerr << kNoPhotoLinks << std::endl;
        return kExitEmptyAlbum;
    case JobResult::End::Cancelled:
        std::cout << window.Status() << std::endl;
        return kExitInterrupted;
    case JobResult::End::Done:
        break;
    }
    std::cout << window.Status() << std::endl;
    return kExitDone;
}

} // namespace

int RunFromCommandLine(int argc, char** argv, const ProgramInfo& program, const JobRunner& job) {
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QString::fromStdString(program.name));
    QCoreApplication::setApplicationVersion(QString::fromStdString(program.version));

    const ParsedCommandLine parsed = ParseCommandLine(program, QCoreApplication::arguments());
    if (!parsed.invocation) {
        std::cout << parsed.out << std::flush;
        std::cerr << parsed.err << std::flush;
        return parsed.exitStatus;
    }
    return RunJob(*parsed.invocation, job);
}

} // namespace ag::cli
