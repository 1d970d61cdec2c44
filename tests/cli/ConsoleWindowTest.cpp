#include "common/cli/ConsoleWindow.h"

#include "common/core/AlbumRun.h"
#include "common/core/Exceptions.h"
#include "tests/cli/StringOutput.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using ag::cli::ConsoleWindow;
using ag::cli::Throughput;
using namespace std::chrono_literals;

/// A console window over a string stream, with a press counter and a clock the test sets.
struct Console {
    agtest::StringOutput out;
    int presses = 0;
    /// The window's clock: every reading moves it on by `tick`, so that no drawing is held back
    /// for its pace unless a test holds the clock still (a zero tick) and moves it itself.
    std::chrono::steady_clock::time_point clock;
    std::chrono::milliseconds tick{1000};
    ConsoleWindow window;

    explicit Console(bool live, int columns = 120, bool quiet = false,
                     bool finalStatusElsewhere = false)
        : window({"http://127.0.0.1:1/users/u/1/", "/tmp/photos", true}, out,
                 {live, [columns] { return columns; }, quiet, [this] { return clock += tick; },
                  finalStatusElsewhere},
                 [this] { return presses; }) {}
};

/// Moves the window's progress `steps` steps on.
void Steps(ConsoleWindow& window, int steps) {
    for (int i = 0; i < steps; ++i)
        window.StepDone();
}

bool ValidUtf8Characters(const std::string& text, int& characters) {
    characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
        ++characters;
    }
    return true;
}

TEST(ConsoleWindow, PlainOutputGivesEachStatusALineOfItsOwn) {
    Console console(false);
    console.window.StatusChanged("Получение информации об альбоме...");
    console.window.PhaseStarted(3);
    Steps(console.window, 2);
    console.window.StatusChanged("Готово. Скачано 0 изображений");
    EXPECT_EQ(console.out.str(),
              "Получение информации об альбоме...\nГотово. Скачано 0 изображений\n");
    console.window.CloseStatusLine();
    EXPECT_EQ(console.out.str(),
              "Получение информации об альбоме...\nГотово. Скачано 0 изображений\n");
    EXPECT_EQ(console.window.Status(), "Готово. Скачано 0 изображений");
}

// The final status printed elsewhere gets no line of its own; the live line still shows it
// until it is erased.
TEST(ConsoleWindow, FinalStatusShownElsewhereGetsNoLine) {
    for (const bool elsewhere : {false, true}) {
        Console plain(false, 120, false, elsewhere);
        plain.window.StatusChanged("Скачивание: изображение 1 из 1 ...");
        plain.window.FinalStatusChanged("Готово. Скачано 1 изображений");
        EXPECT_EQ(plain.out.str(), elsewhere ? "Скачивание: изображение 1 из 1 ...\n"
                                             : "Скачивание: изображение 1 из 1 ...\n"
                                               "Готово. Скачано 1 изображений\n");
        EXPECT_EQ(plain.window.Status(), "Готово. Скачано 1 изображений");
    }
    Console live(true, 120, false, true);
    live.window.PhaseStarted(1);
    live.window.FinalStatusChanged("Готово. Скачано 1 изображений");
    EXPECT_EQ(live.out.str(), "\r[....................] 0/1 Готово. Скачано 1 изображений\033[K");
}

TEST(ConsoleWindow, LiveOutputRedrawsOneLineWithABar) {
    Console console(true);
    console.window.PhaseStarted(10);
    EXPECT_EQ(console.out.str(), "") << "nothing is drawn before the first status";
    console.window.StatusChanged("Скачивание: изображение 5 из 10 ...");
    Steps(console.window, 5);
    const std::string shown = console.out.str();
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_NE(shown.find("\r[##########..........] 5/10 Скачивание: изображение 5 из 10 "
                         "...\033[K"),
              std::string::npos)
        << shown;
    console.window.CloseStatusLine();
    EXPECT_TRUE(console.out.str().ends_with("\r\033[K"));
}

TEST(ConsoleWindow, LiveLineFitsTheTerminalAtACharacterBoundary) {
    const std::string status = "Получение информации: страница 12 из 345 ...";
    for (int columns : {10, 31, 40, 41, 200}) {
        const std::string line = ConsoleWindow::LiveLine(status, 12, 345, columns);
        int characters = 0;
        ASSERT_TRUE(ValidUtf8Characters(line, characters)) << columns;
        EXPECT_LE(characters, columns - 1) << columns;
    }
    EXPECT_TRUE(ConsoleWindow::LiveLine(status, 12, 345, 200).ends_with(status));
    EXPECT_TRUE(ConsoleWindow::LiveLine("x", 3, 0, 80).starts_with("[....................] 3/0"))
        << "a maximum of 0 draws an empty bar";
    EXPECT_TRUE(ConsoleWindow::LiveLine("x", 9, 4, 80).starts_with("[####################] 9/4"));
}

// A wide character takes two columns of the terminal, a combining one none: the line is cut by
// the columns it fills, one short of the width.
TEST(ConsoleWindow, LiveLineCountsTheColumnsThatItsCharactersFill) {
    const std::string bar = "[....................] 0/1 "; // 27 columns
    EXPECT_EQ(ConsoleWindow::LiveLine("下载中下载中下载中", 0, 1, 40), bar + "下载中下载中");
    EXPECT_EQ(ConsoleWindow::LiveLine("下载中下载中下载中", 0, 1, 41), bar + "下载中下载中")
        << "half a wide character is not drawn";
    EXPECT_EQ(ConsoleWindow::LiveLine("е\u0301ж\u0301з\u0301и\u0301", 0, 1, 30),
              bar + "е\u0301ж\u0301")
        << "a combining accent stays with its letter";
    const std::string exact(39 - bar.size(), 'x');
    EXPECT_EQ(ConsoleWindow::LiveLine(exact + "y", 0, 1, 40), bar + exact)
        << "a line as wide as the terminal is cut one shorter";
}

TEST(ConsoleWindow, StatusFromTheNetworkReachesTheTerminalEscapedInBothDisplays) {
    const std::string status = "404 \x1b]2;owned\x07\x1b[2J Не найдено";
    const std::string shown = "404 \\033]2;owned\\007\\033[2J Не найдено";
    Console plain(false);
    plain.window.StatusChanged(status);
    EXPECT_EQ(plain.out.str(), shown + "\n");
    EXPECT_EQ(plain.window.Status(), status) << "the window keeps the text as it was set";

    Console live(true);
    live.window.PhaseStarted(1);
    live.window.StatusChanged(status);
    EXPECT_EQ(live.out.str(), "\r[....................] 0/1 " + shown + "\033[K");
}

TEST(ConsoleWindow, CtrlCStopsARunningJobOnly) {
    Console console(false);
    console.presses = 1; // pressed before the job turned the button into Cancel
    EXPECT_FALSE(console.window.CancelRequested());
    ag::StartJob(console.window, console.window);
    EXPECT_TRUE(console.window.CancelRequested())
        << "the job start does not lose a press made before";
    EXPECT_NO_THROW(console.window.ProcessMessages()) << "the first press only stops";

    console.window.RunningChanged(false);
    EXPECT_FALSE(console.window.CancelRequested()) << "an idle window has no job to stop";
}

TEST(ConsoleWindow, SecondCtrlCMakesEveryPumpThrow) {
    Console console(false);
    ag::StartJob(console.window, console.window);
    EXPECT_FALSE(console.window.CancelRequested());
    console.presses = 2;
    EXPECT_THROW(console.window.ProcessMessages(), ag::EInterrupted);
    EXPECT_THROW(console.window.ProcessMessages(), ag::EInterrupted);
}

struct PhotoLineCase {
    std::string name;
    bool live;
    bool quiet;
    /// What the status output holds after a status, a failed photo and a short album.
    std::string shown;
};

using agtest::PrintTo;

class ConsolePhotoLines : public testing::TestWithParam<PhotoLineCase> {};

const std::string kFailedLine =
    "Не сохранено изображение 7 (Sea \\033[2J.jpg): Socket Error # 111: Connection "
    "refused; адрес: http://127.0.0.1:1/photo/u/1/7.jpg\n";
const std::string kNotFoundLine =
    "В альбоме заявлено 25 изображений, на его страницах найдено 20: 5 не скачать\n";
const std::string kPastCeilingLine =
    "Альбом объявляет 2147483647 фотографий; берутся первые 100000\n";
const std::string kBar = "\r[#######.............] 7/20 Скачивание: изображение 7 из 20 ...\033[K";

TEST_P(ConsolePhotoLines, FailuresGetLinesOfTheirOwnEscaped) {
    const PhotoLineCase& c = GetParam();
    Console console(c.live, 120, c.quiet);
    console.window.PhaseStarted(20);
    Steps(console.window, 7);
    console.window.StatusChanged("Скачивание: изображение 7 из 20 ...");
    console.window.PhotoFailed(7, "Sea \x1b[2J.jpg", "Socket Error # 111\r\nConnection refused",
                               "http://127.0.0.1:1/photo/u/1/7.jpg",
                               "http://127.0.0.1:1/photo/u/1/7.jpg");
    console.window.PhotoSkipped(8, "Sea8.jpg");
    console.window.PhotoSkipped(9, "Sea9.jpg");
    console.window.PhotosNotFound(25, 20);
    console.window.PhotosPastCeiling(2147483647, 100000);
    EXPECT_EQ(console.out.str(), c.shown);
}

TEST(ConsoleWindow, FailedPhotoLineShowsNoPassword) {
    Console console(false);
    console.window.PhotoFailed(3, "Sea.jpg", "Request for http://user:secret@h:8/3.jpg failed",
                               "http://user:secret@h:8/photo/u/1/3.jpg",
                               "http://user:secret@h:8/photo/u/1/3.jpg");
    EXPECT_EQ(console.out.str(),
              "Не сохранено изображение 3 (Sea.jpg): Request for http://user:***@h:8/3.jpg "
              "failed; адрес: http://user:***@h:8/photo/u/1/3.jpg\n");
}

TEST(ConsoleWindow, FailedPhotoLineNamesTheAddressAfterRedirects) {
    Console console(false);
    console.window.PhotoFailed(4, "Sea.jpg", "404 Not Found", "https://h/photo/u/1/4.jpg",
                               "http://user:pw@mirror/4.jpg");
    EXPECT_EQ(console.out.str(), "Не сохранено изображение 4 (Sea.jpg): 404 Not Found; адрес: "
                                 "https://h/photo/u/1/4.jpg; после перенаправлений: "
                                 "http://user:***@mirror/4.jpg\n");
}

struct ListedLineCase {
    const char* name;
    bool live;
    /// What the status output holds after a status and one photo listed.
    std::string status;
};

class ConsoleListedLines : public testing::TestWithParam<ListedLineCase> {};

// Each field is escaped on its own, so that the tabs between them stay the only ones and one
// photo gives one line.
TEST_P(ConsoleListedLines, EachPhotoIsOneLineOfTabSeparatedFields) {
    Console console(GetParam().live);
    agtest::StringOutput list;
    EXPECT_FALSE(console.window.ListOnly());
    console.window.ListPhotosTo(list);
    EXPECT_TRUE(console.window.ListOnly());
    console.window.PhaseStarted(4);
    console.window.StatusChanged("Получение информации: страница 1 из 4 ...");
    console.window.PhotoListed(12, "Tab\there\nand line.jpg", "http://h/p/1.jpg\033[2J",
                               "http://h/users/u/1/12/?do=full_image");
    console.window.PhotoListed(13, "Sea.jpg", "http://h/p/2.jpg", "");
    EXPECT_EQ(list.str(), "12\tTab\\011here\\012and line.jpg\thttp://h/p/1.jpg\\033[2J\t"
                          "http://h/users/u/1/12/?do=full_image\n"
                          "13\tSea.jpg\thttp://h/p/2.jpg\t\n");
    EXPECT_EQ(console.out.str(), GetParam().status);
}

const std::string kPageBar = "\r[....................] 0/4 Получение информации: страница 1 из 4 "
                             "...\033[K";

INSTANTIATE_TEST_SUITE_P(
    Displays, ConsoleListedLines,
    testing::Values(ListedLineCase{"Plain", false, "Получение информации: страница 1 из 4 ...\n"},
                    // The live line is erased before each listed line and drawn again after it.
                    ListedLineCase{"Live", true,
                                   kPageBar + "\r\033[K" + kPageBar + "\r\033[K" + kPageBar}),
    agtest::CaseName<ListedLineCase>);

INSTANTIATE_TEST_SUITE_P(
    Displays, ConsolePhotoLines,
    testing::Values(
        PhotoLineCase{"Plain", false, false,
                      "Скачивание: изображение 7 из 20 ...\n" + kFailedLine + kNotFoundLine +
                          kPastCeilingLine},
        // The status line is erased, the line printed, and the status line drawn again.
        PhotoLineCase{"Live", true, false,
                      kBar + "\r\033[K" + kFailedLine + kBar + "\r\033[K" + kNotFoundLine + kBar +
                          "\r\033[K" + kPastCeilingLine + kBar},
        PhotoLineCase{"QuietPlain", false, true, kFailedLine + kNotFoundLine + kPastCeilingLine},
        PhotoLineCase{"QuietLive", true, true, kFailedLine + kNotFoundLine + kPastCeilingLine}),
    agtest::CaseName<PhotoLineCase>);

struct ByteSizeCase {
    long long bytes;
    std::string shown;
};

void PrintTo(const ByteSizeCase& c, std::ostream* os) {
    *os << c.bytes;
}

class ByteSizes : public testing::TestWithParam<ByteSizeCase> {};

TEST_P(ByteSizes, StepByThousandTwentyFourWithOneDecimalBelowTen) {
    EXPECT_EQ(ConsoleWindow::ByteSize(static_cast<double>(GetParam().bytes)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ByteSizes,
    testing::Values(ByteSizeCase{0, "0 Б"}, ByteSizeCase{1023, "1023 Б"},
                    ByteSizeCase{1024, "1,0 КБ"}, ByteSizeCase{10188, "9,9 КБ"},
                    ByteSizeCase{10240, "10 КБ"}, ByteSizeCase{3565158, "3,4 МБ"},
                    ByteSizeCase{12582912, "12 МБ"}, ByteSizeCase{1073741824, "1,0 ГБ"}));

struct LiveLineCase {
    const char* name;
    int position;
    int max;
    Throughput throughput;
    std::string line;
};

class LiveLines : public testing::TestWithParam<LiveLineCase> {};

TEST_P(LiveLines, ShowBytesRateAndTimeLeftOnceBytesCame) {
    const LiveLineCase& c = GetParam();
    EXPECT_EQ(ConsoleWindow::LiveLine("Скачивание", c.position, c.max, 200, c.throughput), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, LiveLines,
    testing::Values(
        LiveLineCase{"NoBytesYet", 3, 10, {}, "[######..............] 3/10 Скачивание"},
        LiveLineCase{
            "BytesOnly", 0, 10, {812, {}, {}}, "[....................] 0/10 812 Б Скачивание"},
        LiveLineCase{"RateAndTimeLeft",
                     4,
                     10,
                     {3565158, 524288.0, 7s},
                     "[########............] 4/10 3,4 МБ 512 КБ/с ~0:07 Скачивание"},
        LiveLineCase{"HoursLeft",
                     1,
                     100,
                     {12582912, 1536.0, 3725s},
                     "[....................] 1/100 12 МБ 1,5 КБ/с ~1:02:05 Скачивание"},
        LiveLineCase{"MinutesLeft",
                     1,
                     2,
                     {2048, 0.0, 754s},
                     "[##########..........] 1/2 2,0 КБ 0 Б/с ~12:34 Скачивание"}),
    agtest::CaseName<LiveLineCase>);

TEST(ConsoleWindow, LiveLineMeasuresRateOverTheRecentPastAndTimeLeftByThePhasePace) {
    Console console(true);
    console.tick = 0ms;
    console.window.PhaseStarted(10);
    console.window.StatusChanged("S");
    EXPECT_TRUE(console.out.str().ends_with("\r[....................] 0/10 S\033[K"));
    // Too soon for a rate; no step yet for the time left.
    console.clock += 200ms;
    console.window.BytesReceived(1024);
    EXPECT_TRUE(console.out.str().ends_with("\r[....................] 0/10 1,0 КБ S\033[K"))
        << console.out.str();
    console.clock += 800ms;
    console.window.BytesReceived(1024 * 1024 - 1024);
    EXPECT_TRUE(
        console.out.str().ends_with("\r[....................] 0/10 1,0 МБ 1,0 МБ/с S\033[K"))
        << console.out.str();
    // One step in 2 s: 9 more take 18 s.
    console.clock += 1s;
    console.window.StepDone();
    EXPECT_TRUE(
        console.out.str().ends_with("\r[##..................] 1/10 1,0 МБ 512 КБ/с ~0:18 S\033[K"))
        << console.out.str();
    // After a silent while the rate spans it: 1 MiB in the 10 s since the last drawing; the
    // step has taken 12 s by now.
    console.clock += 10s;
    console.window.BytesReceived(1024 * 1024);
    EXPECT_TRUE(
        console.out.str().ends_with("\r[##..................] 1/10 2,0 МБ 102 КБ/с ~1:48 S\033[K"))
        << console.out.str();
}

TEST(ConsoleWindow, LiveLineIsDrawnAtMostTenTimesASecondButItsEndsAtOnce) {
    Console console(true);
    console.tick = 0ms;
    console.window.PhaseStarted(3);
    console.window.StatusChanged("S");
    const std::string first = console.out.str();
    EXPECT_EQ(first, "\r[....................] 0/3 S\033[K");
    console.clock += 60ms;
    console.window.BytesReceived(10);
    console.window.StepDone();
    console.window.StatusChanged("T");
    console.window.ProcessMessages();
    EXPECT_EQ(console.out.str(), first) << "held back within the pace";
    // The pump draws what was held back once the pace allows.
    console.clock += 40ms;
    console.window.ProcessMessages();
    EXPECT_EQ(console.out.str(), first + "\r[######..............] 1/3 10 Б ~0:00 T\033[K");
    const std::string second = console.out.str();
    console.window.ProcessMessages();
    EXPECT_EQ(console.out.str(), second) << "nothing held back, nothing drawn";
    // A note, and a phase's last step, draw the line at once.
    console.clock += 1ms;
    console.window.Note("N");
    EXPECT_EQ(console.out.str(),
              second + "\r\033[KN\n\r[######..............] 1/3 10 Б ~0:00 T\033[K");
    console.clock += 1ms;
    Steps(console.window, 2);
    EXPECT_TRUE(console.out.str().ends_with("\r[####################] 3/3 10 Б T\033[K"))
        << console.out.str();
}

TEST(ConsoleWindow, BytesAndFiguresNeverReachAPlainOutput) {
    Console console(false);
    console.window.PhaseStarted(3);
    console.window.StatusChanged("S");
    console.window.BytesReceived(5000);
    console.window.StepDone();
    console.window.ProcessMessages();
    EXPECT_EQ(console.out.str(), "S\n");
}

} // namespace
