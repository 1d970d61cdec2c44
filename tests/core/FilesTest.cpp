#include "common/core/Exceptions.h"
#include "common/core/FileNameRules.h"
#include "common/core/FileSink.h"
#include "common/core/FileSystem.h"
#include "common/core/StagedFile.h"
#include "common/core/TempPageFile.h"
#include "tests/support/FolderListing.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

using agtest::ReadFile;
using agtest::WriteFile;

class Files : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string Path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    std::size_t EntryCount() const { return agtest::EntryNames(dir.path().toStdString()).size(); }
};

TEST_F(Files, StagedFileAppearsOnlyWhenCommitted) {
    const std::string target = Path("photo.jpg");
    {
        ag::StagedFile file(target);
        file.Write("junk", 4);
        file.Clear();
        file.Write("image", 5);
        EXPECT_FALSE(ag::FileExists(target));
        EXPECT_TRUE(ag::FileExists(file.StagingPath()));
        EXPECT_EQ(file.StagingPath().size(), target.size() + ag::kStagingSuffixBytes);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), "image");
    EXPECT_EQ(EntryCount(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u) << "a stored photo is readable like any new file";
}

TEST_F(Files, UncommittedStagedFileLeavesNothingAndKeepsTheOldFile) {
    const std::string target = Path("photo.jpg");
    WriteFile(target, "finished before");
    {
        ag::StagedFile file(target);
        file.Write("half", 4);
    }
    EXPECT_EQ(ReadFile(target), "finished before");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(Files, CommitReplacesAnExistingFile) {
    const std::string target = Path("photo.jpg");
    WriteFile(target, "old");
    ag::StagedFile file(target);
    file.Write("new", 3);
    file.Commit();
    EXPECT_EQ(ReadFile(target), "new");
}

TEST_F(Files, StagedFileInAMissingOrFileFolderFailsWithTheTargetsName) {
    WriteFile(Path("plain"), "x");
    for (const std::string& target : {Path("missing/photo.jpg"), Path("plain/photo.jpg")}) {
        try {
            ag::StagedFile file(target);
            FAIL() << target;
        } catch (const ag::EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
        }
    }
}

TEST_F(Files, FileSinkCreatesOrEmpties) {
    const std::string path = Path("page");
    WriteFile(path, "a long old content");
    {
        ag::FileSink sink(path);
        sink.Write("new", 3);
    }
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_THROW(ag::FileSink(Path("missing/page")), ag::EFCreateError);
}

TEST_F(Files, TempPageFileIsPrivateAndRemoved) {
    std::string path;
    {
        ag::TempPageFile page;
        path = page.Path();
        ASSERT_TRUE(ag::FileExists(path));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u);
        {
            ag::FileSink sink(path);
            sink.Write("page", 4);
        }
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u) << "a fetch into the page file made it readable to others";
        ag::TempPageFile other;
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(ag::FileExists(path));
}

TEST_F(Files, TempPageFilePrefersTmpdirThenTheRuntimeFolder) {
    const std::string tmp = Path("tmp");
    const std::string runtime = Path("runtime");
    ASSERT_TRUE(ag::CreateDirectoryLevel(tmp));
    ASSERT_TRUE(ag::CreateDirectoryLevel(runtime));
    const auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    {
        const agtest::ScopedVariable a("TMPDIR", tmp), b("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), tmp);
    }
    {
        const agtest::ScopedVariable a("TMPDIR", std::nullopt), b("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), runtime);
    }
    {
        const agtest::ScopedVariable a("TMPDIR", std::nullopt), b("XDG_RUNTIME_DIR", Path("gone"));
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), "/tmp");
    }
}

TEST_F(Files, ExistenceTests) {
    WriteFile(Path("f"), "");
    EXPECT_TRUE(ag::FileExists(Path("f")));
    EXPECT_FALSE(ag::FileExists(dir.path().toStdString()));
    EXPECT_FALSE(ag::FileExists(Path("none")));
    EXPECT_TRUE(ag::DirectoryExists(dir.path().toStdString()));
    EXPECT_FALSE(ag::DirectoryExists(Path("f")));
    EXPECT_TRUE(ag::CreateDirectoryLevel(Path("d")));
    EXPECT_FALSE(ag::CreateDirectoryLevel(Path("x/y")));
}

} // namespace
