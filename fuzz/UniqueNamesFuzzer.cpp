// Fuzz target: the path from a photo title to its unique file name.
//
// The input is a list of titles as a page gives them (Windows-1251 bytes), one a line; the
// whole input is also taken as one title (line feeds and all). Properties:
// - every name is sound (RequireSoundFileName): never empty, never hidden, valid UTF-8,
//   within the name limit, no path separator, no control character (C0, DEL or C1);
// - the names of one album are unique with letter case ignored, as the job's list compares;
// - a title whose bare name is not taken yet keeps that name;
// - the same titles in the same order give the same names, in a second list as in the first;
// - the legacy program's list, which finds the final number by a plain scan instead of the
//   pattern, gives the same names, and both ways find the same final number of each name.

#include "albumgrab/PatternMatcher.h"
#include "albumgrab/UniqueNames.h"
#include "common/core/FileNameRules.h"
#include "common/core/Renumbering.h"
#include "common/core/StringList.h"
#include "common/core/UniqueFileNames.h"
#include "fuzz/FileNameProperties.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

using agfuzz::Require;

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        albumgrab::PrepareMatcher();
        return true;
    }();
    (void)prepared;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string whole = ag::TitleToFileName(input);
    agfuzz::RequireSoundFileName(whole);
    Require(ag::TitleToFileName(input) == whole, "the same title gives the same name", input);

    albumgrab::UniqueNames first;
    albumgrab::UniqueNames second;
    ag::UniqueFileNames legacyNames(&ag::TrailingNumberOf);
    std::unordered_set<std::string> keys;
    for (const std::string_view title : Lines(input)) {
        const std::string bare = ag::TitleToFileName(title);
        const bool free = first.Names().IndexOf(bare) < 0;
        const std::string name = first.AddTitle(title);
        agfuzz::RequireSoundFileName(name);
        if (free)
            Require(name == bare, "a name not taken yet is kept as it stands", title);
        Require(keys.insert(ag::StringList::CaselessKey(name)).second,
                "names are unique with letter case ignored", name);
        Require(second.AddTitle(title) == name, "the same titles give the same names", title);
        Require(legacyNames.AddName(bare) == name, "both programs give the same names", title);
        Require(ag::TrailingNumberOf(name) == albumgrab::TrailingNumberByPattern(name),
                "the plain scan finds the number that the pattern finds", name);
    }
    Require(first.Names().Items() == second.Names().Items(),
            "the same titles give the same list of names");
    return 0;
}
