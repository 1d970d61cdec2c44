#include "albumgrab-legacy/PageLines.h"

#include "common/core/Exceptions.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace legacy {

PageLines::Iterator::Iterator(std::string_view rest) : rest_(rest) {
    if (!rest_.empty())
        TakeLineFromRest();
}

void PageLines::Iterator::TakeLineFromRest() {
    std::size_t length = 0;
    while (length < rest_.size() && rest_[length] != '\r' && rest_[length] != '\n')
        ++length;
    line_ = rest_.substr(0, length);
}

PageLines::Iterator& PageLines::Iterator::operator++() {
    std::size_t next = line_.size();
    if (next < rest_.size()) {
        // Past the line's end: CR LF is one end, any other CR or LF is one of its own.
        const bool crLf = rest_[next] == '\r' && next + 1 < rest_.size() && rest_[next + 1] == '\n';
        next += crLf ? 2 : 1;
    }
    rest_.remove_prefix(next);
    if (rest_.empty())
        *this = Iterator();
    else
        TakeLineFromRest();
    return *this;
}

PageLines::PageLines(std::string text) : text_(std::move(text)) {
    const std::size_t nul = text_.find('\0');
    if (nul != std::string::npos)
        text_.resize(nul);
}

PageLines ReadPageLines(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file)
        throw ag::Exception("Cannot open file " + path);
    // Sized once from the file's length where it has one, so that the text is not copied and
    // doubled while it grows; a file that grows or has no length is still read to its end.
    std::string text;
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) == 0 && info.st_size > 0)
        text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, n);
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(file.get()))
        throw ag::Exception("Cannot read file " + path);
    return PageLines(std::move(text));
}

} // namespace legacy
