#pragma once

#include "common/core/ByteSink.h"

#include <string>

namespace ag {

/// A file opened in create mode: created when missing, emptied when present, owner of the
/// descriptor until destruction or Close(). Used for the page file.
class FileSink : public ByteSink {
public:
    /// Throws EFCreateError naming `path` when the file cannot be created or emptied.
    explicit FileSink(const std::string& path);
    /// Takes ownership of an open, writable descriptor of the file at `path`.
    FileSink(int fd, const std::string& path) : path_(path), fd_(fd) {}
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(const char* data, std::size_t size) override;
    void Clear() override;
    /// Closes the file; later writes are refused. Safe to call twice.
    void Close();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace ag
