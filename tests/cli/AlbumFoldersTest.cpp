/*
 * Runs lists of albums through AlbumFolders and checks which folder each one is given, so that no
 * two albums share one. Each table row is a list in order, fed one album at a time into a single
 * object that remembers the addresses and names given before. An album's expected result therefore
 * depends on the ones above it, and reordering a row changes what it tests.
 */
#include "common/cli/AlbumFolders.h"

#include "common/core/FileNameRules.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ag::cli::AlbumFolders;
using ag::cli::AlbumListEntry;
using Kind = AlbumFolders::Place::Kind;

/// A stand-in for a program's rule: what follows the last "/" of the address, when anything
/// does.
std::string LastPart(const std::string& address) {
    const auto slash = address.rfind('/');
    return slash == std::string::npos ? "" : address.substr(slash + 1);
}

/// An album of a list and where it must go.
struct Album {
    std::string address;
    // When empty, the name wanted comes from the address through LastPart.
    std::string folder; ///< the line's folder
    Kind kind;
    // Stays empty for Repeat and Unnamed, which get no folder.
    std::string placed = {}; ///< Folder: where it goes
    std::string wanted = {}; ///< Folder: the name another album holds
    // Number of the earlier album, counted from 1: the holder of the wanted name, or for a Repeat
    // the first album with that address. 0 when there is none.
    std::int64_t other = 0;
};

struct FoldersCase {
    const char* name;
    std::vector<Album> albums;
};

using agtest::PrintTo;

class AlbumFoldersTest : public testing::TestWithParam<FoldersCase> {};

TEST_P(AlbumFoldersTest, GivesNoFolderTwice) {
    AlbumFolders folders(&LastPart);
    std::int64_t number = 0;
    for (const Album& album : GetParam().albums) {
        // Raised before Take, so numbers start at 1; repeats and unnamed albums use up a number
        // too.
        ++number;
        const AlbumFolders::Place place = folders.Take(number, {album.address, album.folder, 1});
        EXPECT_EQ(place.kind, album.kind) << "album " << number;
        EXPECT_EQ(place.folder, album.placed) << "album " << number;
        EXPECT_EQ(place.wanted, album.wanted) << "album " << number;
        EXPECT_EQ(place.other, album.other) << "album " << number;
        // Holds for every kind: an address counts as taken even when it got no folder.
        EXPECT_TRUE(folders.WasTaken(album.address)) << "album " << number;
    }
}

// Must be longer than kMax, or the first album of LongNames would not be cut.
const std::string kLong(300, 'x');
// A limit in bytes. The suffix "@h_2" takes 4 of them, hence kMax - 4 in LongNames.
constexpr std::size_t kMax = ag::kMaxBareNameBytes;

INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumFoldersTest,
    testing::Values(
        FoldersCase{"OneAlbum", {{"http://h/7", "", Kind::Folder, "7"}}},
        FoldersCase{"SamePathOnTwoPorts",
                    {{"http://h:1/7", "", Kind::Folder, "7"},
                     {"http://h:2/7", "", Kind::Folder, "7@h_2", "7", 1}}},
        FoldersCase{"SamePathOnTwoHosts",
                    {{"http://a/7", "", Kind::Folder, "7"},
                     {"http://b/7", "", Kind::Folder, "7@b", "7", 1},
                     {"http://Other.Example/7", "", Kind::Folder, "7@other.example", "7", 1}}},
        // The same address: scheme and host without letter case, the default port dropped,
        // blanks around it.
        FoldersCase{"RepeatsOfOneAddress",
                    {{"http://h/7", "", Kind::Folder, "7"},
                     {" HTTP://H:80/7\t", "", Kind::Repeat, "", "", 1},
                     {"https://h:443/7", "", Kind::Folder, "7@h_443", "7", 1},
                     {"https://H/7", "a", Kind::Repeat, "", "", 3},
                     {"http://h:8080/7", "", Kind::Folder, "7@h_8080", "7", 1}}},
        FoldersCase{"PathAndUserAreAsTyped",
                    {{"http://h/A", "", Kind::Folder, "A"},
                     {"http://h/a", "", Kind::Folder, "a@h", "a", 1},
                     {"http://u@h/a", "", Kind::Folder, "a@h-2", "a", 1},
                     {"http://u@H/a", "", Kind::Repeat, "", "", 3}}},
        FoldersCase{"CounterAfterTheHost",
                    {{"http://h/7", "", Kind::Folder, "7"},
                     {"https://h/7", "", Kind::Folder, "7@h", "7", 1},
                     {"http://h/x/7", "", Kind::Folder, "7@h-2", "7", 1},
                     {"http://h/y/7", "", Kind::Folder, "7@h-3", "7", 1},
                     {"http://h/z/7", "7@h-4", Kind::Folder, "7@h-4"},
                     {"http://h/w/7", "", Kind::Folder, "7@h-5", "7", 1}}},
        // A line's folder stays inside FOLDER, by the rule of folders made from addresses.
        FoldersCase{"LineFolders",
                    {{"http://h/1", "My album", Kind::Folder, "My album"},
                     {"http://h/2", "../up", Kind::Folder, "___up"},
                     {"http://h/3", "/abs/path", Kind::Folder, "_abs_path"},
                     {"http://h/4", ".", Kind::Folder, "_"},
                     {"http://h/5", "a\u009bb\xff\x80", Kind::Folder, "a_b__"},
                     {"http://g/6", "MY ALBUM", Kind::Folder, "MY ALBUM@g", "MY ALBUM", 1}}},
        FoldersCase{"LineFolderAgainstAnAddressFolder",
                    {{"http://h/7", "", Kind::Folder, "7"},
                     {"http://g/8", "7", Kind::Folder, "7@g", "7", 1}}},
        FoldersCase{"AddressFoldersByTheRule",
                    {{"http://h/.7", "", Kind::Folder, "_7"},
                     {"http://h/a\x7f\u0085\xc3", "", Kind::Folder, "a___"}}},
        FoldersCase{"NoFolder",
                    {{"not an address", "", Kind::Unnamed},
                     {"not an address", "", Kind::Repeat, "", "", 1},
                     {"http://h/", "", Kind::Unnamed}}},
        FoldersCase{"NoHostForTheSuffix",
                    {{"x", "f", Kind::Folder, "f"},
                     {"y", "f", Kind::Folder, "f-2", "f", 1},
                     {"z", "F", Kind::Folder, "F-3", "F", 1}}},
        // A suffix is never cut away: the name before it is.
        FoldersCase{"LongNames",
                    {{"http://h:1/" + kLong, "", Kind::Folder, kLong.substr(0, kMax)},
                     {"http://h:2/" + kLong, "", Kind::Folder, kLong.substr(0, kMax - 4) + "@h_2",
                      kLong.substr(0, kMax), 1}}}),
    agtest::CaseName<FoldersCase>);

} // namespace
