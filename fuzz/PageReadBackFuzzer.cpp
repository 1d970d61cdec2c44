// Fuzz target: reading a fetched page back from its file, in both programs.
//
// The input is the body as it was written to the page file. Properties:
// - albumgrab's ReadWholeFile gives the body up to its first Ctrl-Z or zero byte, with every
//   CR byte dropped, and nothing else;
// - albumgrab-legacy's ReadPageLines gives the same lines as the body split in memory.
// The file is an anonymous in-memory one (memfd), opened by its /proc path, so a run leaves
// nothing on disk.

#include "albumgrab-legacy/PageLines.h"
#include "albumgrab/PageText.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using agfuzz::Require;

/// The one page file of the process: its descriptor and the path that opens it anew.
struct PageFile {
    int fd = -1;
    std::string path;
};

const PageFile& ThePageFile() {
    static const PageFile file = [] {
        PageFile made;
        made.fd = ::memfd_create("albumgrab-fuzz-page", 0);
        if (made.fd < 0)
            agfuzz::Fail("an in-memory page file can be made");
        made.path = "/proc/self/fd/" + std::to_string(made.fd);
        return made;
    }();
    return file;
}

void WritePage(const PageFile& file, std::string_view body) {
    Require(::ftruncate(file.fd, 0) == 0, "the page file can be emptied");
    std::size_t done = 0;
    while (done < body.size()) {
        const ssize_t n =
            ::pwrite(file.fd, body.data() + done, body.size() - done, static_cast<off_t>(done));
        Require(n > 0, "the page file can be written");
        done += static_cast<std::size_t>(n);
    }
}

/// The text a text-mode reading gives: CR dropped, the first Ctrl-Z or zero byte ends it.
std::string TextModeReading(std::string_view body) {
    std::string text;
    for (const char c : body) {
        if (c == '\x1A' || c == '\0')
            break;
        if (c != '\r')
            text += c;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const PageFile& file = ThePageFile();
    WritePage(file, body);

    Require(albumgrab::ReadWholeFile(file.path) == TextModeReading(body),
            "the page text is the body read in text mode", body);
    const legacy::PageLines read = legacy::ReadPageLines(file.path);
    const legacy::PageLines inMemory{std::string(body)};
    Require(std::equal(read.begin(), read.end(), inMemory.begin(), inMemory.end()),
            "the page lines read from the file are those of the body", body);
    return 0;
}
