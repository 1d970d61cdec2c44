#include "common/core/AlbumRun.h"
#include "common/core/Exceptions.h"
#include "common/core/FileSystem.h"
#include "tests/support/CaseName.h"
#include "tests/support/FakeWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>

namespace {

using Handler = agtest::FakeWindow::ButtonHandler;

TEST(AlbumRunStart, StartJobPumpsBeforeTheJobRuns) {
    agtest::FakeWindow window;
    window.position = 7;
    window.cancel = true;
    window.OnPump = [](int, agtest::FakeWindow& w) {
        // At the start pump the button still runs Download and the old flag is still set.
        EXPECT_EQ(w.handler, Handler::Download);
        EXPECT_TRUE(w.cancel);
        EXPECT_EQ(w.position, 0);
        EXPECT_EQ(w.status, "Получение информации об альбоме...");
    };
    ag::StartJob(window, window);
    EXPECT_EQ(window.pumps, 1);
    EXPECT_FALSE(window.cancel);
    EXPECT_EQ(window.caption, "Отменить");
    EXPECT_EQ(window.handler, Handler::Cancel);
}

struct FolderCase {
    std::string name;
    /// The folder text; "{tmp}" is a fresh temporary folder that holds a file "file" and a
    /// folder "have"; HOME points at "{tmp}/home" (not made).
    std::string text;
    /// The folder text afterwards; empty when the job must end with EFolderError.
    std::string after;
    /// How that error's message ends. In `text` and here, "{tmp}" is filled in as above,
    /// "{long}" is a name of 300 bytes and "{system}" the system's reason for a name too long.
    std::string reason = {};
};

using agtest::PrintTo;

class PrepareFolderTest : public testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        tmp_ = dir_.path().toStdString();
        QFile file(QString::fromStdString(tmp_ + "/file"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(tmp_ + "/have")));
        const char* home = std::getenv("HOME");
        savedHome_ = home ? std::optional<std::string>(home) : std::nullopt;
        setenv("HOME", (tmp_ + "/home").c_str(), 1);
    }
    void TearDown() override {
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
    }
    std::string Fill(const std::string& text) const {
        return QString::fromStdString(text)
            .replace("{tmp}", QString::fromStdString(tmp_))
            .replace("{long}", QString(300, QLatin1Char('n')))
            .replace("{system}", QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))
            .toStdString();
    }

    QTemporaryDir dir_;
    std::string tmp_;
    std::optional<std::string> savedHome_;
};

TEST_P(PrepareFolderTest, LeavesAFolderThatIsThereOrEndsTheJobNamingIt) {
    const FolderCase& c = GetParam();
    agtest::FakeWindow window;
    window.folder = Fill(c.text);
    if (c.after.empty()) {
        try {
            ag::PrepareFolder(window);
            FAIL() << "no failure for " << window.folder;
        } catch (const ag::EFolderError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(
                message.starts_with("Не удалось создать папку для фотографий " + Fill(c.text)))
                << message;
            EXPECT_TRUE(message.ends_with(": " + Fill(c.reason))) << message;
        }
        // No folder made for it is left behind.
        EXPECT_EQ(
            QDir(dir_.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
            (QStringList{"file", "have"}));
        return;
    }
    ag::PrepareFolder(window);
    EXPECT_EQ(window.folder, Fill(c.after));
    EXPECT_TRUE(ag::DirectoryExists(window.folder));
    // Something can really be stored there.
    QFile probe(QString::fromStdString(window.folder + "photo.jpg"));
    EXPECT_TRUE(probe.open(QIODevice::WriteOnly));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareFolderTest,
    testing::Values(
        FolderCase{"OneMissingLevel", "{tmp}/new", "{tmp}/new/"},
        FolderCase{"TwoMissingLevels", "{tmp}/a/b", "{tmp}/a/b/"},
        FolderCase{"MissingLevelsWithDelimiter", "{tmp}/a/b/c/", "{tmp}/a/b/c/"},
        FolderCase{"ExistingFolder", "{tmp}/have", "{tmp}/have/"},
        FolderCase{"HomeFolder", "~/Фото/альбом", "{tmp}/home/Фото/альбом/"},
        FolderCase{"HomeAlone", "~", "{tmp}/home/"},
        FolderCase{"TildeInsideIsAName", "{tmp}/~/x", "{tmp}/~/x/"},
        FolderCase{"LongName", "{tmp}/{long}/", "", "{system}"},
        FolderCase{"LongNameUnderNewFolders", "{tmp}/y/z/{long}/w", "", "{system}"},
        // The system's "Not a directory" and "File exists" would not say which
        // level is in the way.
        FolderCase{"FileInTheWay", "{tmp}/file/a/b", "", "{tmp}/file — это файл, а не папка"},
        FolderCase{"FolderIsAFile", "{tmp}/file", "", "{tmp}/file — это файл, а не папка"}),
    agtest::CaseName<FolderCase>);

/// Counts the job's writes to the folder edit.
struct CountingWindow : agtest::FakeWindow {
    int folderSets = 0;
    void SetFolderText(const std::string& text) override {
        ++folderSets;
        FakeWindow::SetFolderText(text);
    }
};

TEST(AlbumRunStart, PrepareFolderChangesTheEditOnlyWhenItMust) {
    QTemporaryDir dir;
    CountingWindow window;
    const std::string typed = dir.path().toStdString() + "/";
    window.folder = typed;
    ag::PrepareFolder(window);
    EXPECT_EQ(window.folderSets, 0) << "a folder text that ends in the delimiter stays as typed";
    EXPECT_EQ(window.folder, typed);
}

TEST(AlbumRunStart, EmptyFolderTextIsAClearError) {
    agtest::FakeWindow window;
    window.folder = "";
    EXPECT_THROW(ag::PrepareFolder(window), ag::EJobInputError);
}

TEST(AlbumRunStart, ButtonComesBackOnAFailure) {
    agtest::FakeWindow window;
    try {
        ag::IdleOnExit idle(window);
        ag::StartJob(window, window);
        throw ag::Exception("boom");
    } catch (const ag::Exception&) {
    }
    EXPECT_EQ(window.caption, "Скачать");
    EXPECT_EQ(window.handler, Handler::Download);
}

} // namespace
