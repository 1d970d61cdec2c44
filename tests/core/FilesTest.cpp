#include "common/core/Exceptions.h"
#include "common/core/FileNameRules.h"
#include "common/core/FileSink.h"
#include "common/core/FileSystem.h"
#include "common/core/StagedFile.h"
#include "common/core/TempPageFile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class Files : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string Path(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(
            fs::directory_iterator(dir.path().toStdString()), fs::directory_iterator()));
    }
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
    EXPECT_EQ(Slurp(target), "image");
    EXPECT_EQ(EntryCount(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u) << "a stored photo is readable like any new file";
}

TEST_F(Files, UncommittedStagedFileLeavesNothingAndKeepsTheOldFile) {
    const std::string target = Path("photo.jpg");
    Spit(target, "finished before");
    {
        ag::StagedFile file(target);
        file.Write("half", 4);
    }
    EXPECT_EQ(Slurp(target), "finished before");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(Files, CommitReplacesAnExistingFile) {
    const std::string target = Path("photo.jpg");
    Spit(target, "old");
    ag::StagedFile file(target);
    file.Write("new", 3);
    file.Commit();
    EXPECT_EQ(Slurp(target), "new");
}

TEST_F(Files, StagedFileInAMissingOrFileFolderFailsWithTheTargetsName) {
    Spit(Path("plain"), "x");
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
    Spit(path, "a long old content");
    {
        ag::FileSink sink(path);
        sink.Write("new", 3);
    }
    EXPECT_EQ(Slurp(path), "new");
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

/// Sets an environment variable for the scope; restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(Files, TempPageFilePrefersTmpdirThenTheRuntimeFolder) {
    const std::string tmp = Path("tmp");
    const std::string runtime = Path("runtime");
    ASSERT_TRUE(ag::CreateDirectoryLevel(tmp));
    ASSERT_TRUE(ag::CreateDirectoryLevel(runtime));
    const auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    {
        ScopedEnv a("TMPDIR", tmp.c_str()), b("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), tmp);
    }
    {
        ScopedEnv a("TMPDIR", nullptr), b("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), runtime);
    }
    {
        ScopedEnv a("TMPDIR", nullptr), b("XDG_RUNTIME_DIR", Path("gone").c_str());
        EXPECT_EQ(folderOf(ag::TempPageFile().Path()), "/tmp");
    }
}

TEST_F(Files, ExistenceTests) {
    Spit(Path("f"), "");
    EXPECT_TRUE(ag::FileExists(Path("f")));
    EXPECT_FALSE(ag::FileExists(dir.path().toStdString()));
    EXPECT_FALSE(ag::FileExists(Path("none")));
    EXPECT_TRUE(ag::DirectoryExists(dir.path().toStdString()));
    EXPECT_FALSE(ag::DirectoryExists(Path("f")));
    EXPECT_TRUE(ag::CreateDirectoryLevel(Path("d")));
    EXPECT_FALSE(ag::CreateDirectoryLevel(Path("x/y")));
}

} // namespace
