#include "tests/cli/ProgramRun.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ProxyVariables.h"

#include <chrono>

namespace clitest {

namespace {
constexpr int kLimitMs = 180000;
}

QProcessEnvironment HeadlessEnvironment(const std::string& siteBase) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ALBUMGRAB_SITE_BASE"})
        environment.remove(name);
    for (const char* name : agtest::kProxyVariables)
        environment.remove(name);
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"})
        environment.remove(name);
    environment.insert("LANG", "C");
    if (!siteBase.empty())
        environment.insert("ALBUMGRAB_SITE_BASE", QString::fromStdString(siteBase));
    return environment;
}

void Start(QProcess& process, const std::string& program, const QStringList& arguments,
           const QProcessEnvironment& environment) {
    process.setProgram(QString::fromStdString(program));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.start();
    process.waitForStarted(kLimitMs);
}

RunResult Run(const std::string& program, const QStringList& arguments,
              const QProcessEnvironment& environment) {
    agtest::ChildOptions options;
    for (const QString& argument : arguments)
        options.arguments.push_back(argument.toStdString());
    // The launcher takes changes to this process's environment: what `environment` lacks is
    // unset, the rest set to its value there.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
        if (!environment.contains(name))
            options.environment[name.toStdString()] = std::nullopt;
    for (const QString& name : environment.keys())
        options.environment[name.toStdString()] = environment.value(name).toStdString();
    options.captureError = true;
    options.timeLimit = std::chrono::milliseconds(kLimitMs);
    const agtest::ChildRun child = agtest::RunChild(program, options);
    RunResult result;
    result.finished = child.started && !child.killedOverTime;
    result.exitCode = child.exitCode;
    result.out = child.output;
    result.err = child.error;
    return result;
}

std::optional<std::string> WaitForError(QProcess& process, const std::string& text,
                                        std::string& seen) {
    process.setReadChannel(QProcess::StandardError);
    while (seen.find(text) == std::string::npos) {
        if (process.state() != QProcess::Running || !process.waitForReadyRead(kLimitMs))
            return std::nullopt;
        seen += process.readAllStandardError().toStdString();
    }
    return seen;
}

RunResult Finish(QProcess& process, std::string errSoFar) {
    RunResult result;
    result.finished = process.waitForFinished(kLimitMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(kLimitMs);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = errSoFar + process.readAllStandardError().toStdString();
    return result;
}

} // namespace clitest
