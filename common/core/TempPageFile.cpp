#include "TempPageFile.h"

#include "Exceptions.h"

#include <QDir>
#include <QTemporaryFile>

namespace ag {

TempPageFile::TempPageFile()
    : file_(std::make_unique<QTemporaryFile>(QDir::tempPath() + "/albumgrab-page-XXXXXX.tmp")) {
    if (!file_->open())
        throw EFCreateError(file_->fileTemplate().toStdString());
    path_ = file_->fileName().toStdString();
    // Only the name is needed: every fetch opens the file anew in create mode.
    file_->close();
}

TempPageFile::~TempPageFile() = default;

void TempPageFile::Remove() {
    file_.reset();
}

} // namespace ag
