#include "common/cli/AlbumList.h"

#include "common/core/SiteBase.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ag::cli {

namespace {

/// The entry of line `number`, or nothing for a blank line or a comment.
std::optional<AlbumListEntry> EntryOf(const std::string& line, std::int64_t number) {
    const std::string text = TrimBlanks(line);
    if (text.empty() || text.starts_with('#'))
        return std::nullopt;
    const std::size_t tab = text.find('\t');
    AlbumListEntry entry;
    entry.address = TrimBlanks(std::string_view(text).substr(0, tab));
    if (tab != std::string::npos)
        entry.folder = TrimBlanks(std::string_view(text).substr(tab + 1));
    entry.line = number;
    return entry;
}

/// Reads the rest of `reader`, handing each entry to `take`; gives the problem that ended it,
/// if any.
template <typename Take>
std::optional<AlbumListProblem> ReadThrough(BoundedLineReader& reader, Take take) {
    for (;;) {
        switch (reader.Next()) {
        case BoundedLineReader::Result::Line:
            if (std::optional<AlbumListEntry> entry = EntryOf(reader.Text(), reader.LineNumber()))
                take(std::move(*entry));
            break;
        case BoundedLineReader::Result::TooLong:
            return AlbumListProblem{reader.LineNumber(), 0, reader.Text()};
        case BoundedLineReader::Result::Failed:
            return AlbumListProblem{0, reader.Error(), {}};
        case BoundedLineReader::Result::End:
            return std::nullopt;
        }
    }
}

} // namespace

AlbumList::ReadFailure::ReadFailure(AlbumListProblem problem)
    : std::runtime_error("the list of albums cannot be read again"), problem_(std::move(problem)) {}

std::variant<std::unique_ptr<AlbumList>, AlbumListProblem>
AlbumList::Open(const std::string& path) {
    std::unique_ptr<AlbumList> list(new AlbumList);
    int fd = STDIN_FILENO;
    if (path != "-") {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return AlbumListProblem{0, errno, {}};
        struct stat status {};
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
            list->fd_ = fd; // the list closes it
    }
    std::optional<AlbumListProblem> problem;
    {
        BoundedLineReader reader(fd, kMaxListLineBytes);
        if (list->fd_ >= 0) {
            problem = ReadThrough(reader, [&](AlbumListEntry&&) { ++list->count_; });
        } else {
            problem = ReadThrough(
                reader, [&](AlbumListEntry&& entry) { list->kept_.push_back(std::move(entry)); });
            list->count_ = static_cast<std::int64_t>(list->kept_.size());
        }
    }
    if (list->fd_ < 0 && fd != STDIN_FILENO)
        close(fd);
    if (problem)
        return *problem;
    if (list->fd_ >= 0) {
        if (lseek(list->fd_, 0, SEEK_SET) != 0)
            return AlbumListProblem{0, errno, {}};
        list->reader_ = std::make_unique<BoundedLineReader>(list->fd_, kMaxListLineBytes);
    }
    return list;
}

AlbumList::~AlbumList() {
    if (fd_ >= 0)
        close(fd_);
}

std::optional<AlbumListEntry> AlbumList::Next() {
    if (given_ >= count_)
        return std::nullopt;
    if (fd_ < 0)
        return std::move(kept_[static_cast<std::size_t>(given_++)]);
    for (;;) {
        switch (reader_->Next()) {
        case BoundedLineReader::Result::Line:
            if (std::optional<AlbumListEntry> entry =
                    EntryOf(reader_->Text(), reader_->LineNumber())) {
                ++given_;
                return entry;
            }
            break;
        case BoundedLineReader::Result::TooLong:
            throw ReadFailure({reader_->LineNumber(), 0, reader_->Text()});
        case BoundedLineReader::Result::Failed:
            throw ReadFailure({reader_->LineNumber(), reader_->Error(), {}});
        case BoundedLineReader::Result::End:
            // The file has lost entries since it was opened: they are not run.
            given_ = count_;
            return std::nullopt;
        }
    }
}

} // namespace ag::cli
