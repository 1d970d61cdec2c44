// albumgrab-legacy's album pages on the command line: a page answered with an error status is
// read as a page without photos and named in a line of its own, a first page answered so gives
// its status before the no-count message, and an address that names no album number is refused
// before any request.

#include "tests/cli/EndToEnd.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

/// The older layout's message for a page without a photo count.
const std::string kNoCount =
    "На странице альбома не найдено число фотографий: это не страница альбома или сайт изменился";

// What one program must end with for a row. The test compares out as a whole, or only counts its
// lines against listed when the row passes -g; errLines are looked up one by one, so their order
// and further lines on standard error do not matter.
struct PagesEnd {
    int exitStatus;
    std::string out;
    /// Lines that standard error must hold; "{base}" stands for the site's address.
    std::vector<std::string> errLines;
    /// Lines on standard output with -g: the photos listed.
    int listed = 0;
};

// A case of the table: siteOptions go to the sample site and options to the program under test.
// The rows below fill in legacy only and leave albumgrab empty.
struct PagesRow {
    std::string name;
    QStringList siteOptions = {};
    QStringList options = {}; ///< given before the album address
    // Replaced by a row that asks for another album than the sample one, as FirstPageNotFound does
    // with 999.
    int album = sample::kAlbumNumber;
    std::optional<PagesEnd> legacy = {};
    std::optional<PagesEnd> albumgrab = {};
};

class LegacyPages : public ProgramTable<PagesRow> {};

TEST_P(LegacyPages, AnsweredWithAnErrorAreNamedAndTheJobGoesOn) {
    const PagesEnd& end = Expected();
    // Has to be running before the program's arguments are built, since site.Base() goes into the
    // album address.
    SampleSiteProcess site(Case().siteOptions);
    const auto result = clitest::Run(
        TheProgram().exe,
        Case().options +
            QStringList{Q(AlbumAddress(TheProgram(), site.Base(), Case().album)), Q(PhotoFolder())},
        HeadlessEnvironment(""));
    // An ASSERT, so a run that did not finish stops the test here instead of failing every later
    // comparison too.
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, end.exitStatus) << result.err;
    // The listing's text is not compared, only its number of lines, so a row with -g can leave out
    // empty without claiming that nothing was printed.
    if (Case().options.contains("-g"))
        EXPECT_EQ(Lines(result.out).size(), static_cast<std::size_t>(end.listed)) << result.out;
    else
        EXPECT_EQ(result.out, end.out);
    const std::vector<std::string> lines = Lines(result.err);
    // Taken by value because the placeholder is replaced in place while the expected end stays
    // const.
    for (std::string line : end.errLines) {
        // 6 is the length of "{base}". Only the first occurrence is replaced, which is enough as
        // long as an expected line names one address; lines without it are compared as they stand.
        if (const auto at = line.find("{base}"); at != std::string::npos)
            line.replace(at, 6, site.Base());
        EXPECT_TRUE(Contains(lines, line)) << "no line " << line << "\n" << result.err;
    }
}

const std::string kThirdPage = "Не получена страница альбома 3: 404 Not Found; адрес: "
                               "{base}/album.php?id=1001&pager=3";

// The counts follow from pages of 12, 12 and 1 photos: without the third page 24 of 25 remain,
// without the second 13. With "--retries 1" the 503 is reported after 2 attempts, the first
// request and its one retry. A failed first page ends with status 3, a failed later page with 4,
// even though the other photos were stored or listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyPages,
    testing::ValuesIn(ForEachProgram(std::vector<PagesRow>{
        {.name = "FirstPageNotFound",
         .album = 999,
         .legacy = PagesEnd{3, "", {"404 Not Found: " + kNoCount}}},
        {.name = "ThirdPageNotFound",
         .siteOptions = {"--flaky-page", "3", "--flaky-status", "404", "--flaky-times", "1000"},
         .legacy = PagesEnd{4,
                            "Готово. Скачано 24 изображений\n",
                            {kThirdPage,
                             "В альбоме заявлено 25 изображений, на его страницах найдено 24: 1 "
                             "не скачать",
                             "Сохранено 24, пропущено (уже были в папке) 0, не сохранено 1"}}},
        {.name = "SecondPageUnavailableAfterItsRetries",
         .siteOptions = {"--flaky-page", "2", "--flaky-status", "503", "--flaky-times", "1000"},
         .options = {"--retries", "1"},
         .legacy = PagesEnd{4,
                            "Готово. Скачано 13 изображений\n",
                            {"Не получена страница альбома 2: 503 Service Unavailable (попыток: "
                             "2); адрес: {base}/album.php?id=1001&pager=2"}}},
        {.name = "ListingWithAPageNotFound",
         .siteOptions = {"--flaky-page", "3", "--flaky-status", "404", "--flaky-times", "1000"},
         .options = {"-g", "-j", "4"},
         .legacy = PagesEnd{4, "", {kThirdPage}, 24}},
    })),
    agtest::CaseName<LegacyPages::ParamType>);

struct NumberRow {
    const char* name;
    /// What follows "/album.php" in the address.
    std::string query;
    // Chooses what is checked: true expects exit status 2 and an empty request log, false expects
    // status 0 and a first request for album 1001.
    bool refused;
};

using agtest::PrintTo;

class LegacyAlbumNumber : public testing::TestWithParam<NumberRow> {};

TEST_P(LegacyAlbumNumber, IsTheParameterIdOrTheAddressIsRefusedBeforeAnyRequest) {
    // This test runs one program directly instead of going through the table of programs, so it
    // has to skip by itself when that program is absent.
    if (kLegacy.exe.empty())
        GTEST_SKIP() << "albumgrab-legacy is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder below the temporary one, not yet there, so that its existence after the run would
    // show that the program created it.
    const std::string folder = dir.path().toStdString() + "/photos";
    SampleSiteProcess site({"--log"});
    const auto result = clitest::Run(
        kLegacy.exe, {"-g", Q(site.Base() + "/album.php" + GetParam().query), Q(folder)},
        HeadlessEnvironment(""));
    ASSERT_TRUE(result.finished);
    // The log is read only after the program has ended, so an empty one means that no request was
    // made, not that one was still to come.
    const std::vector<std::string> requests = Lines(site.StopAndReadLog());
    if (GetParam().refused) {
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find("ALBUM_ADDRESS names no album number"), std::string::npos)
            << result.err;
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(requests.empty()) << requests.front();
    } else {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Must be an ASSERT: the next check calls front(), which is undefined on an empty vector.
        ASSERT_FALSE(requests.empty());
        // For "?uid=5&id=1001" this shows that the request carries the album number read from the
        // address, not the query as it was given.
        EXPECT_NE(requests.front().find(" GET /album.php?id=1001"), std::string::npos)
            << requests.front();
    }
    // Holds for both kinds of row: neither a refused address nor a listing with -g may create the
    // photo folder.
    EXPECT_FALSE(QDir(Q(folder)).exists());
}

// The name must match whole and in lower case: "uid" and "pid" end in "id" but do not count, nor
// does "ID". Of two ids the first wins, and a negative or empty value is refused.
INSTANTIATE_TEST_SUITE_P(Rows, LegacyAlbumNumber,
                         testing::Values(NumberRow{"IdAfterUid", "?uid=5&id=1001", false},
                                         NumberRow{"FirstOfTwoIds", "?id=1001&id=7", false},
                                         NumberRow{"Pid", "?pid=1001", true},
                                         NumberRow{"UpperCaseId", "?ID=1001", true},
                                         NumberRow{"Minus", "?id=-1001", true},
                                         NumberRow{"Empty", "?id=", true}),
                         agtest::CaseName<LegacyAlbumNumber::ParamType>);

} // namespace
} // namespace clitest
