/*
 * Launches either command-line program as a child process on a copy of this process's environment,
 * so the changes made for a job never reach the test itself.
 */
#include "tests/faults/JobProcess.h"

#include "tests/faults/AlbumSites.h"

#include <QProcessEnvironment>
#include <QString>

namespace faults {

std::string ExecutableOf(Program program) {
    return program == Program::Albumgrab ? ALBUMGRAB_EXE : LEGACY_EXE;
}

void StartJob(QProcess& process, Program program, const std::string& base,
              const std::string& destination, const QStringList& options) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ALBUMGRAB_SITE_BASE", QString::fromStdString(base));
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // QProcess takes its environment at start, so this has to come before the start call below.
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(ExecutableOf(program)),
                  options + QStringList{QString::fromStdString(AlbumAddress(program, base)),
                                        QString::fromStdString(destination)});
}

} // namespace faults
