#pragma once

#include "common/core/JobTexts.h"

#include <stdexcept>
#include <string>

namespace ag {

/// Base of every failure that a job lets go to the front end. The message is UTF-8 and is
/// shown to the user as it stands (the window's error box, the command line's standard error).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

/// A destination file could not be created or emptied. Message: "Cannot create file <path>".
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
};

/// A destination file could not be written (disk full, I/O error). Message names the path.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

/// A text is no number for StrToInt. Message: "'<text>' is not a valid integer value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

/// The job cannot start or go on with what the user entered (an empty folder text, say).
class EJobInputError : public Exception {
public:
    using Exception::Exception;
};

/// The destination folder cannot be created or written: the job ends before its first
/// request. The message names the folder and says why.
class EFolderError : public Exception {
public:
    using Exception::Exception;
};

/// The album page gave nothing to download: it declares no photo count, or it declares
/// photos but holds no photo. Nothing has been downloaded. The message says which.
class EEmptyAlbum : public Exception {
public:
    using Exception::Exception;
};

/// The job was abandoned where it stood: a stop signal, or the second Ctrl-C, reached a pump,
/// a request or a pattern scan. Message: "Прервано" (texts::kInterrupted).
class EInterrupted : public Exception {
public:
    EInterrupted() : Exception(texts::kInterrupted) {}
};

} // namespace ag
