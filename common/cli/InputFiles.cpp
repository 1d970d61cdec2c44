#include "common/cli/InputFiles.h"

#include "common/cli/BoundedLineReader.h"
#include "common/cli/Messages.h"
#include "common/cli/TerminalText.h"
#include "common/core/AddressPassword.h"
#include "common/core/JobTexts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <variant>

namespace ag::cli {

namespace {

/// A line too long as a message shows it: its start Shortened, its passwords hidden, escaped.
std::string ShownStart(const std::string& start) {
    return TerminalText(texts::Shortened(WithoutPasswords(start)));
}

/// A cookies line too long as a message shows it. A cookie's value is a secret, so only the
/// fields before it are shown (domain to name, up to the sixth tab; with fewer tabs, the domain
/// alone) and the rest as "***"; a line without a tab is all "***".
std::string ShownCookieStart(const std::string& start) {
    const std::size_t first = start.find('\t');
    if (first == std::string::npos)
        return "***";
    std::size_t at = first;
    for (int tab = 2; tab <= 6 && at != std::string::npos; ++tab)
        at = start.find('\t', at + 1);
    const std::size_t kept = (at == std::string::npos ? first : at) + 1;
    return ShownStart(start.substr(0, kept) + "***");
}

} // namespace

std::optional<std::vector<std::string>> CookieLines(const std::string& path, std::string& problem) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // TRANSLATORS: the file as given, then the system's reason.
    const char* const unreadable = Tr("cannot read the cookies file '%s': %s");
    if (fd < 0) {
        problem = Format(unreadable, path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    BoundedLineReader reader(fd, kMaxCookieLineBytes);
    std::vector<std::string> lines;
    BoundedLineReader::Result result;
    while ((result = reader.Next()) == BoundedLineReader::Result::Line)
        lines.push_back(reader.Text());
    close(fd);
    if (result == BoundedLineReader::Result::End)
        return lines;
    if (result == BoundedLineReader::Result::Failed)
        problem = Format(unreadable, path.c_str(), std::strerror(reader.Error()));
    else
        // TRANSLATORS: the line's number, the file as given, the most bytes a line may have,
        // then the start of the line.
        problem = Format(Tr("line %lld of the cookies file '%s' is longer than %zu bytes: %s"),
                         static_cast<long long>(reader.LineNumber()), path.c_str(),
                         kMaxCookieLineBytes, ShownCookieStart(reader.Text()).c_str());
    return std::nullopt;
}

std::shared_ptr<AlbumList> OpenAlbumList(const std::string& path, std::string& problem) {
    std::variant<std::unique_ptr<AlbumList>, AlbumListProblem> opened = AlbumList::Open(path);
    if (auto* list = std::get_if<std::unique_ptr<AlbumList>>(&opened))
        return std::move(*list);
    const AlbumListProblem& failure = std::get<AlbumListProblem>(opened);
    const std::string name = path == "-" ? Tr("standard input") : path;
    if (failure.line == 0)
        // TRANSLATORS: the file as given (or "standard input"), then the system's reason.
        problem = Format(Tr("cannot read %s: %s"), name.c_str(), std::strerror(failure.error));
    else
        // TRANSLATORS: the line's number, the file as given (or "standard input"), the most
        // bytes a line may have, then the start of the line.
        problem = Format(Tr("line %lld of %s is longer than %zu bytes: %s"),
                         static_cast<long long>(failure.line), name.c_str(), kMaxListLineBytes,
                         ShownStart(failure.start).c_str());
    return nullptr;
}

} // namespace ag::cli
