/*
 * Checks the legacy page scan piece by piece, without a server or a job: splitting page bytes into
 * lines, finding the count, image and title lines, deriving a photo's address and file name from
 * them, and working out the number of pages. Helpers turn short literals into page lines, and
 * tables of cases pair an input with the exact result. The job tests rely on these rules, so a
 * change here usually shows in what a whole job requests and stores.
 */
#include "albumgrab-legacy/PageScan.h"

#include "albumgrab-legacy/PageLines.h"
#include "common/core/Cp1251.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

/// A page made of these lines, each ended by LF.
legacy::PageLines Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return legacy::PageLines(text);
}

/// The lines of `text` as the scan walks them.
std::vector<std::string> LinesOf(const std::string& text) {
    // Kept in a named variable because the walked lines are views into its text and must not
    // outlive it; for the same reason each line is copied into a string before it is returned.
    const legacy::PageLines lines(text);
    std::vector<std::string> walked;
    for (const std::string_view line : lines) {
        EXPECT_TRUE(line.data() >= lines.Text().data() &&
                    line.data() + line.size() <= lines.Text().data() + lines.Text().size())
            << "a line is a view into the page text";
        walked.emplace_back(line);
    }
    return walked;
}

// --- Reading a page as lines ------------------------------------------------------------

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

using agtest::PrintTo;

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, EndsLinesAtCrLfOrCrLfAndTheTextAtNul) {
    EXPECT_EQ(LinesOf(GetParam().text), GetParam().lines);
}

// CR LF is one end, but LF CR is two, so "a\n\rb" has an empty line in the middle and "\n\r\n\r"
// splits into LF, CR LF and CR, three empty lines. An end at the very end of the text starts no
// further line. The cases with a NUL pass an explicit length, since a plain literal would be cut
// off at the NUL before the scan saw it.
INSTANTIATE_TEST_SUITE_P(
    Legacy, SplitLines,
    ::testing::Values(SplitCase{"Lf", "a\nb\n", {"a", "b"}},
                      SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"Cr", "a\rb\r", {"a", "b"}},
                      SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"EmptyLinesKept", "a\n\n\nb", {"a", "", "", "b"}},
                      SplitCase{"LastLineWithoutEnd", "a\nb", {"a", "b"}},
                      SplitCase{"NulEndsTheText", std::string("a\nb\0c\nd", 7), {"a", "b"}},
                      SplitCase{"NulRightAfterAnEnd", std::string("a\r\n\0b", 5), {"a"}},
                      SplitCase{"OnlyLineEnds", "\n\r\n\r", {"", "", ""}},
                      SplitCase{"CrAtTheVeryEnd", "a\r", {"a"}}, SplitCase{"Empty", "", {}}),
    agtest::CaseName<SplitLines::ParamType>);

// --- Photo count, image and title lines -------------------------------------------------

TEST(PhotoCount, ComesFromTheFirstLineWithTheMarkerWhereverItStands) {
    // Two lines carry the marker, and the first one wins: 57, not 99.
    EXPECT_EQ(legacy::PhotoCountText(Lines({"<html>", "<td><div class=\"photoname\">57 фото</div>",
                                            "<div class=\"photoname\">99"})),
              "57");
    EXPECT_EQ(legacy::PhotoCountText(Lines({"<div class=\"photoname\">  57"})), "")
        << "only digits right after the marker count";
    EXPECT_EQ(legacy::PhotoCountText(Lines({"<div class=\"photoname\">"})), "");
    // No marker gives nullopt, while a marker without digits gives an empty text. The difference
    // matters to the job: the first ends it as NoPhotoCount, the second raises a conversion error.
    EXPECT_EQ(legacy::PhotoCountText(Lines({"<div class=photoname>57"})), std::nullopt);
    EXPECT_EQ(legacy::PhotoCountText(Lines({})), std::nullopt);
}

TEST(ImageLines, AreFoundIndentedButNotAfterOtherText) {
    // Only the first two lines count. The third has other text before the link, and the fourth is
    // in capitals, which the match does not accept. The CR closing the second literal joins the LF
    // that Lines adds, so it makes no extra line.
    const auto lines = Lines({" \t<a href=\"/image.php?id=1\"><img src=\"/t/1.jpg\">",
                              "<a href=\"/image.php?id=2\"><img src=\"/t/2.jpg\">\x01\r",
                              "<p><a href=\"/image.php?id=3\"><img src=\"/t/3.jpg\">",
                              "<A HREF=\"/image.php?id=4\"><img src=\"/t/4.jpg\">"});
    EXPECT_EQ(legacy::CountImageLines(lines), 2);
    // The check looks at the very start of the line, so the indentation has to be trimmed off
    // first.
    EXPECT_TRUE(legacy::IsTitleLine(legacy::TrimLine("\t\t<b class=notitle>x</b>  ")));
    EXPECT_FALSE(legacy::IsTitleLine(legacy::TrimLine("<td><b class=notitle>x</b>")));
    // Length 9 takes in the literal's closing NUL. Trimming drops characters up to 32 at both
    // ends, here 0x1f in front and two spaces and the NUL behind, while the tab inside stays.
    EXPECT_EQ(legacy::TrimLine(std::string("\x1f\x7f a\tb \x20", 9)), "\x7f a\tb")
        << "DEL is above 32 and stays";
}

struct AddressCase {
    const char* name;
    std::string line;
    std::string address;
};

class PhotoAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PhotoAddress, IsTheThumbnailAddressWithoutItsFirstThumbnailSegment) {
    EXPECT_EQ(legacy::PhotoAddressOf(GetParam().line), GetParam().address);
}

// The removal is plain text, not a whole path segment: taking "/thumbnail" out of
// "/a/thumbnailx/b" leaves "/ax/b". Only the first occurrence goes, and an address without one is
// kept. An empty result means that no address could be read, which the job reports as a failed
// photo.
INSTANTIATE_TEST_SUITE_P(
    Legacy, PhotoAddress,
    ::testing::Values(
        AddressCase{"Typical",
                    "<a href=\"/image.php?id=17\"><img src=\"/photos/thumbnail/17.jpg\" alt=\"\">",
                    "/photos/17.jpg"},
        AddressCase{"Absolute",
                    "<a href=\"/image.php?id=1\"><img src=\"http://img.h/thumbnail/1.jpg\">",
                    "http://img.h/1.jpg"},
        AddressCase{"SegmentsMeet", "<a href=\"/image.php?id=1\"><img src=\"/a/thumbnailx/b\">",
                    "/ax/b"},
        AddressCase{"TwiceOnlyFirstRemoved",
                    "<a href=\"/image.php?id=1\"><img src=\"/thumbnail/p/thumbnail/1.jpg\">",
                    "/p/thumbnail/1.jpg"},
        AddressCase{"NoThumbnailKeptAsIs", "<a href=\"/image.php?id=1\"><img src=\"/p/1.jpg\">",
                    "/p/1.jpg"},
        AddressCase{"FirstSourceMarkerCounts",
                    "<a href=\"/image.php?id=1\"><img src=\"/thumbnail/1.jpg\"><img src=\"/2\">",
                    "/1.jpg"},
        AddressCase{"ThumbnailAlone", "<a href=\"/image.php?id=1\"><img src=\"/thumbnail\">", ""},
        AddressCase{"NoSourceMarker", "<a href=\"/image.php?id=1\"><img alt=\"x\">", ""},
        AddressCase{"NoClosingQuote", "<a href=\"/image.php?id=1\"><img src=\"/thumbnail/1.jpg",
                    ""}),
    agtest::CaseName<PhotoAddress::ParamType>);

struct NameCase {
    const char* name;
    std::string line; ///< UTF-8 here; the test gives it to the scan as Windows-1251
    std::string fileName;
};

class PhotoName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PhotoName, IsTheDecodedTitleMadeABareFileName) {
    // The line goes in as Windows-1251, the way a page delivers it, and the name has to come back
    // as UTF-8.
    EXPECT_EQ(legacy::PhotoNameOf(ag::Utf8ToCp1251(GetParam().line)), GetParam().fileName);
}

// Separators become "_" and so do dots at the very start, but later dots stay: "../../etc" turns
// into "___.._etc". References such as &amp; are not decoded, spaces around the title are kept,
// and an empty title still gets a usable name.
INSTANTIATE_TEST_SUITE_P(
    Legacy, PhotoName,
    ::testing::Values(NameCase{"Cyrillic", "<b class=notitle>Закат на море</b>", "Закат на море"},
                      NameCase{"RestOfLineIgnored", "<b class=notitle>A</b> <i>b</i></b>", "A"},
                      NameCase{"NoEndTakesTheRest", "<b class=notitle>Без конца", "Без конца"},
                      NameCase{"SpacesAndReferencesKept", "<b class=notitle> a &amp; b </b>",
                               " a &amp; b "},
                      NameCase{"SeparatorsReplaced", "<b class=notitle>a\\b/c:d</b>", "a_b_c_d"},
                      NameCase{"NoEscapeUpwards", "<b class=notitle>../../etc</b>", "___.._etc"},
                      NameCase{"EmptyTitle", "<b class=notitle></b>", "untitled"}),
    agtest::CaseName<PhotoName::ParamType>);

// --- Number of pages --------------------------------------------------------------------

TEST(PageCount, IsTheCeilingOfPhotosPerPageWithoutOverflow) {
    EXPECT_EQ(legacy::PageCountFor(57, 20), 3);
    EXPECT_EQ(legacy::PageCountFor(40, 20), 2);
    EXPECT_EQ(legacy::PageCountFor(1, 20), 1);
    EXPECT_EQ(legacy::PageCountFor(0, 20), 0);
    // Dividing by 0 photos a page would be undefined, so an empty album has to be settled before
    // the division.
    EXPECT_EQ(legacy::PageCountFor(0, 0), 0) << "an empty album needs no image line";
    EXPECT_EQ(legacy::PageCountFor(INT_MAX, 1), INT_MAX);
    // Adding perPage - 1 before dividing would overflow int here. The exact half is 1073741823.5,
    // which rounds up to the expected value.
    EXPECT_EQ(legacy::PageCountFor(INT_MAX, 2), 1073741824);
}

} // namespace
