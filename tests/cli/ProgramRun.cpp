#include "tests/cli/ProgramRun.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ProxyVariables.h"

#include <chrono>

namespace clitest {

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

agtest::ChildOptions OptionsFor(const QStringList& arguments,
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
    return options;
}

agtest::RunningChild Start(const std::string& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, std::string input) {
    agtest::ChildOptions options = OptionsFor(arguments, environment);
    options.input = std::move(input);
    return agtest::RunningChild(program, options);
}

RunResult Run(const std::string& program, const QStringList& arguments,
              const QProcessEnvironment& environment) {
    agtest::RunningChild child(program, OptionsFor(arguments, environment));
    return Finish(child);
}

bool WaitForError(agtest::RunningChild& child, const std::string& text) {
    return child.WaitForError(text, kLimit);
}

RunResult Finish(agtest::RunningChild& child, std::chrono::milliseconds limit) {
    const agtest::ChildRun run = child.Wait(limit);
    RunResult result;
    result.finished = run.started && !run.killedOverTime;
    result.exitCode = run.exitCode;
    result.out = run.output;
    result.err = run.error;
    return result;
}

} // namespace clitest
