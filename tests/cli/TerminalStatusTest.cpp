// The standard error of albumgrab on a terminal: one status line, with a progress bar, drawn
// again in place and erased before the final status.

#include "tests/cli/EndToEnd.h"

#include "tools/sample-site/SiteAddresses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace clitest {
namespace {

TEST(Terminal, StatusIsOneLineUpdatedInPlace) {
    if (kAlbumgrab.exe.empty())
        GTEST_SKIP() << "albumgrab is not built";
    // Standard error goes to a pseudo-terminal; what the program draws there is read back
    // from its other side while it runs.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(ptsname(master));
    std::string drawn;
    std::thread reader([master, &drawn] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(master, buffer, sizeof buffer)) > 0)
            drawn.append(buffer, static_cast<std::size_t>(n));
    });

    QTemporaryDir dir;
    SampleSiteProcess site;
    QProcess process;
    process.setStandardErrorFile(terminal);
    auto environment = HeadlessEnvironment(site.Base());
    environment.insert("TERM", "xterm");
    Start(process, kAlbumgrab.exe, {Q(sample::AlbumAddress(site.Base())), dir.path()}, environment);
    const auto result = Finish(process);
    // Once the program has closed its side, reading ours fails and the reader ends.
    reader.join();
    close(master);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Готово. Скачано 25 изображений\n");
    EXPECT_EQ(drawn.find('\n'), std::string::npos) << "no status got a line of its own";
    EXPECT_NE(drawn.find("\r[####################] 25/25 Скачивание: изображение 25 из 25"),
              std::string::npos)
        << drawn;
    EXPECT_TRUE(drawn.ends_with("\r\033[K")) << "the line is erased before the final status";
}

} // namespace
} // namespace clitest
