/*
 * Checks how a job takes over its window and gives it back, with a FakeWindow whose fields are set
 * before a call and read after it. StartJob turns the button to cancelling, PrepareFolder
 * completes the folder text and makes the folder, and IdleButtonOnExit restores the button when
 * the job's scope ends.
 */
#include "JobProtocol.h"
#include "Exceptions.h"
#include "FakeWindow.h"
#include "FileSystem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Handler = ag::JobWindow::ButtonHandler;

TEST(JobProtocol, StartJobPumpsBeforeClearingTheFlagAndTurningTheButton) {
    agtest::FakeWindow window;
    // Not zero, so that the reset seen during the pump is StartJob's work.
    window.position = 7;
    window.cancel = true;
    window.OnPump = [](int, agtest::FakeWindow& w) {
        // At the start pump the button still runs Download and the old flag is still set.
        EXPECT_EQ(w.handler, Handler::Download);
        EXPECT_TRUE(w.cancel);
        EXPECT_EQ(w.position, 0);
        EXPECT_EQ(w.status, "Получение информации об альбоме...");
    };
    ag::StartJob(window);
    // The checks in OnPump run only if a pump happens; this count proves that they ran, and once.
    EXPECT_EQ(window.pumps, 1);
    EXPECT_FALSE(window.cancel);
    EXPECT_EQ(window.caption, "Отменить");
    EXPECT_EQ(window.handler, Handler::Cancel);
}

TEST(JobProtocol, PrepareFolderAddsTheDelimiterAndCreatesOneLevel) {
    QTemporaryDir dir;
    agtest::FakeWindow window;
    const std::string base = dir.path().toStdString();
    window.folder = base + "/new";
    ag::PrepareFolder(window);
    EXPECT_EQ(window.folder, base + "/new/");
    EXPECT_TRUE(ag::DirectoryExists(base + "/new"));

    // Neither "a" nor "b" exists, and only one level is made, so creation fails; the delimiter is
    // added all the same.
    window.folder = base + "/a/b";
    EXPECT_NO_THROW(ag::PrepareFolder(window)) << "a folder that cannot be made is not reported";
    EXPECT_EQ(window.folder, base + "/a/b/");
    EXPECT_FALSE(ag::DirectoryExists(base + "/a"));
}

TEST(JobProtocol, EmptyFolderTextIsAClearError) {
    agtest::FakeWindow window;
    window.folder = "";
    EXPECT_THROW(ag::PrepareFolder(window), ag::EJobInputError);
}

TEST(JobProtocol, ButtonComesBackOnAFailure) {
    agtest::FakeWindow window;
    try {
        // Declared before StartJob, so unwinding destroys it before the handler is entered and
        // undoes the button that StartJob changed.
        ag::IdleButtonOnExit idle(window);
        ag::StartJob(window);
        throw ag::Exception("boom");
    } catch (const ag::Exception&) {
    }
    EXPECT_EQ(window.caption, "Скачать");
    EXPECT_EQ(window.handler, Handler::Download);
}

} // namespace
