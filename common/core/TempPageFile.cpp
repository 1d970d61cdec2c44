#include "TempPageFile.h"

#include "Exceptions.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdlib>

namespace ag {

namespace {

/// The folder for page files: TMPDIR when the user set one, else the user's private runtime
/// folder (in memory, so emptying the file for every page costs no disk work), else the
/// system's temporary folder.
QString PageFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((!tmpdir || !*tmpdir) && runtime && *runtime && QDir(runtime).exists())
        return QString::fromLocal8Bit(runtime);
    return QDir::tempPath();
}

} // namespace

TempPageFile::TempPageFile()
    : file_(std::make_unique<QTemporaryFile>(PageFolder() + "/albumgrab-page-XXXXXX.tmp")) {
    if (!file_->open())
        throw EFCreateError(file_->fileTemplate().toStdString());
    path_ = file_->fileName().toStdString();
    cleanup_ = std::make_unique<ExitCleanup>(path_);
    // Only the name is needed: every fetch opens the file anew in create mode.
    file_->close();
}

TempPageFile::~TempPageFile() = default;

void TempPageFile::Remove() {
    file_.reset();
    cleanup_.reset();
}

} // namespace ag
