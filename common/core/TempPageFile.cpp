#include "common/core/TempPageFile.h"

#include "common/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdlib>

namespace ag {

namespace {

/// The folder for page files: TMPDIR when the user set one, else the user's private runtime
/// folder (in memory, so emptying the file for every page costs no disk work), else /tmp. The
/// folder is taken as named and never swapped for another: a TMPDIR that names a missing
/// folder must fail the job. (QDir::tempPath() is no help here: it gives an empty path for a
/// missing folder, and the template then names a file at the root.)
QString PageFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && *tmpdir)
        return QDir::cleanPath(QDir(QFile::decodeName(tmpdir)).absolutePath());
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && QDir(QFile::decodeName(runtime)).exists())
        return QDir::cleanPath(QFile::decodeName(runtime));
    return QStringLiteral("/tmp");
}

} // namespace

TempPageFile::TempPageFile()
    : file_(std::make_unique<QTemporaryFile>(
          QDir(PageFolder()).filePath(QStringLiteral("albumgrab-page-XXXXXX.tmp")))) {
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
