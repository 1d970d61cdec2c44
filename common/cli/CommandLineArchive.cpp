/*
 * Wraps an opened download archive so that its EArchiveError failures leave as ag::Exception with
 * translated, terminal-safe text. OpenCommandLineArchive builds the wrapper, and look-ups, records
 * and flushes then pass straight through to the store inside. On an EArchiveError the wrapper sets
 * a flag and rethrows through Failure, which builds on ArchiveMessage. ArchiveFailed later reads
 * that flag, so a run over several albums can tell a broken archive from a failed album.
 */
#include "common/cli/CommandLineArchive.h"

#include "common/archive/OpenDownloadArchive.h"
#include "common/cli/InterruptWatch.h"
#include "common/cli/Messages.h"
#include "common/cli/TerminalText.h"
#include "common/core/FileSystem.h"
#include "common/core/Limits.h"

#include <chrono>
#include <utility>

namespace ag::cli {

namespace {

using archive::EArchiveError;
using Problem = EArchiveError::Problem;

/// A store whose failures speak the user's language.
class CommandLineArchive final : public archive::DownloadArchive {
public:
    // Takes ownership of the store, which must not be null: the forwarding methods dereference it
    // without a check.
    explicit CommandLineArchive(std::unique_ptr<archive::DownloadArchive> store)
        : store_(std::move(store)) {}

    const std::string& Name() const override { return store_->Name(); }
    std::vector<bool> Contains(const std::vector<archive::ArchiveKey>& keys) override {
        try {
            return store_->Contains(keys);
        } catch (const EArchiveError& failure) {
            // A look-up has no file of its own to name, so only files that the failure itself
            // lists as unrecorded reach the message.
            throw Failure(failure, {});
        }
    }
    void Record(const archive::ArchiveRecord& record) override {
        try {
            store_->Record(record);
        } catch (const EArchiveError& failure) {
            throw Failure(failure, record.fileName);
        }
    }
    void Flush() override {
        try {
            store_->Flush();
        } catch (const EArchiveError& failure) {
            throw Failure(failure, {});
        }
    }

    bool Failed() const { return failed_; }

private:
    /// The message of `failure`, naming the files it leaves unrecorded (`recording`, the file
    /// of the record that failed, when it names none); marks the archive failed.
    Exception Failure(const EArchiveError& failure, const std::string& recording) {
        // Set before the message is built, so the flag holds even if building the text throws.
        failed_ = true;
        std::vector<std::string> files = failure.Unrecorded();
        if (files.empty() && !recording.empty())
            files.push_back(recording);
        if (files.empty())
            return Exception(ArchiveMessage(failure));
        std::string names;
        // Each name is escaped on its own before joining: a.jpg and b.jpg give "a.jpg, b.jpg".
        for (const std::string& file : files)
            names += (names.empty() ? "" : ", ") + TerminalText(file);
        // A record comes once its file is in place: the files stay, unrecorded.
        return Exception(Format(TrN("%s; the photo file %s is in its folder but not recorded: a "
                                    "rerun may fetch it again",
                                    "%s; the photo files %s are in their folder but not "
                                    "recorded: a rerun may fetch them again",
                                    // One file or a list: no count is shown.
                                    files.size() == 1 ? 1 : 2),
                                ArchiveMessage(failure).c_str(), names.c_str()));
    }

    std::unique_ptr<archive::DownloadArchive> store_;
    // Never reset: one failure marks the archive for the rest of its life, even if later calls
    // succeed.
    bool failed_ = false;
};

} // namespace

std::string ArchiveMessage(const EArchiveError& failure) {
    const std::string name = TerminalText(failure.Name());
    const std::string detail = TerminalText(failure.Detail());
    switch (failure.What()) {
    case Problem::NotAnArchive:
        return Format(Tr("'%s' is not a download archive; it was left as it is"), name.c_str());
    case Problem::Corrupt:
        return Format(Tr("the download archive '%s' is damaged (%s); it was left as it is"),
                      name.c_str(), detail.c_str());
    case Problem::IsAFolder:
        return Format(Tr("the download archive '%s' is a folder"), name.c_str());
    case Problem::CannotOpen:
        return Format(Tr("cannot open the download archive '%s' for writing: %s"), name.c_str(),
                      detail.c_str());
    // The wait is told in whole seconds, rounded down (2500 ms would read 2), and cast to long
    // long to match %lld whatever type count() returns.
    case Problem::Busy:
        return Format(
            Tr("the download archive '%s' is held by another process for more than "
               "%lld s"),
            name.c_str(),
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::seconds>(limits::kArchiveWait).count()));
    case Problem::Failed:
        return Format(Tr("the download archive '%s' failed: %s"), name.c_str(), detail.c_str());
    case Problem::Unsupported:
        return Format(Tr("the download archive '%s' cannot be opened: %s"), name.c_str(),
                      detail.c_str());
    }
    // Reached only by a value that no case names; without a default label, compilers can warn when
    // a new Problem is left out of the switch.
    return failure.what();
}

bool ArchiveFailed(const archive::DownloadArchive* archive) {
    // The cast gives null both for a null pointer and for an archive of another type, so either
    // answers false.
    const auto* opened = dynamic_cast<const CommandLineArchive*>(archive);
    return opened && opened->Failed();
}

std::unique_ptr<archive::DownloadArchive>
OpenCommandLineArchive(const std::string& text, bool listing, archive::ArchiveOptions options) {
    // The path is looked up only for a file store, with the home folder expanded first as
    // PathExists is given a real path to test.
    if (listing && archive::StoreOf(text) == archive::ArchiveStore::SqliteFile &&
        !PathExists(ExpandHomeFolder(text)))
        return nullptr;
    // Replaces any stop check the caller set, in this function's own copy of the options.
    options.stopRequested = [] { return InterruptWatch::Presses() >= 1; };
    try {
        return std::make_unique<CommandLineArchive>(archive::OpenDownloadArchive(text, options));
    } catch (const EArchiveError& failure) {
        // No wrapper exists yet when opening fails, so the message is made directly and no flag is
        // set; other exception types pass through unchanged.
        throw Exception(ArchiveMessage(failure));
    }
}

} // namespace ag::cli
