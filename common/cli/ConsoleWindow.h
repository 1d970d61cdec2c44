#pragma once

#include "common/cli/TextOutput.h"
#include "common/core/JobWindow.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace ag::cli {

/// What the live line tells of the bytes: none of it is shown before the first byte.
struct Throughput {
    /// Body bytes received so far.
    long long bytes = 0;
    /// Bytes a second over the last few seconds; nothing while too little time has passed.
    std::optional<double> rate;
    /// Until the phase's last step, at its pace so far; nothing before its first step and
    /// after its last.
    std::optional<std::chrono::seconds> left;
};

/// The job's window on a terminal, made of the command line's arguments and a status output.
/// The album, folder and skip values are the arguments; every status text is shown on the
/// status output, either as a line of its own or, on an interactive terminal, as one line
/// redrawn in place with a progress bar; either way with its control characters escaped
/// (TerminalText). Quiet, it shows no status text at all. A photo that was not stored, an
/// album page whose answer gave no page, an album whose pages gave fewer photos than it
/// declares, and an album that declares more photos than a job takes, each get a line of their
/// own on the status output, quiet or not.
/// The stop flag follows Ctrl-C: while a job runs, a press asks it to stop (also a press made
/// before the job started), and from the second press on every pump throws ag::EInterrupted.
class ConsoleWindow : public JobWindow {
public:
    struct Arguments {
        std::string album;
        std::string folder;
        bool skipExisting = false;
    };

    struct Display {
        /// True: one status line redrawn in place ("\r", erase to end of line) with a
        /// progress bar; false: each status text as a line of its own.
        bool live = false;
        /// Width of the terminal in characters, asked at each redraw (live only).
        std::function<int()> columns = [] { return 80; };
        /// True: no status text and no progress is shown.
        bool quiet = false;
        /// The clock of the rate, the time left and the pace of redrawing.
        std::function<std::chrono::steady_clock::time_point()> now = [] {
            return std::chrono::steady_clock::now();
        };
        /// True: the final status gets no line of its own on the status output (the caller
        /// prints it where the same terminal would show it a second time); it is still drawn
        /// on the live line.
        bool finalStatusElsewhere = false;
    };

    /// The live line is drawn again at most this often, except that a phase's start and its
    /// last step, and the line after a note, are drawn at once.
    static constexpr std::chrono::milliseconds kRedrawPace{100};

    /// `presses` gives the Ctrl-C presses so far (InterruptWatch::Presses in the programs).
    /// `out` must outlive the window.
    ConsoleWindow(Arguments arguments, TextOutput& out, Display display,
                  std::function<int()> presses);

    std::string AlbumText() const override { return arguments_.album; }
    std::string FolderText() const override { return arguments_.folder; }
    void SetFolderText(const std::string& text) override { arguments_.folder = text; }
    bool SkipExisting() const override { return arguments_.skipExisting; }
    /// True once ListPhotosTo has named an output.
    bool ListOnly() const override { return listOut_ != nullptr; }

    /// Makes the window's jobs list their photos (ag::JobInputs::ListOnly), each as a line on
    /// `list`, which must outlive the window.
    void ListPhotosTo(TextOutput& list) { listOut_ = &list; }
    /// Makes each listed line end in a field of its own that says whether the download archive
    /// knows the photo: "known" when the job told it as PhotoKnown, else "new".
    void MarkKnownPhotos() { markKnown_ = true; }

    /// Draws the live line when a drawing was held back by the pace; throws ag::EInterrupted
    /// from the second Ctrl-C on.
    void ProcessMessages() override;
    /// True once a running job was asked to stop by Ctrl-C.
    bool CancelRequested() const override;
    /// True from the second Ctrl-C (a stop signal counts as one) on.
    bool AbandonRequested() const override { return presses_() >= 2; }

    void JobStarted() override;
    void StatusChanged(const std::string& text) override;
    /// As StatusChanged, except that with Display::finalStatusElsewhere a display that is not
    /// live shows nothing.
    void FinalStatusChanged(const std::string& text) override;
    void PhaseStarted(int steps) override;
    void StepDone() override;
    void RunningChanged(bool running) override { running_ = running; }

    /// Prints the photo's line (texts::PhotoNotStored).
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress) override;
    /// Keeps the photo for the mark of its listed line (MarkKnownPhotos).
    void PhotoKnown(int number, const std::string& fileName) override;
    /// Prints the photo's number, file name, address and referring page on the list output,
    /// separated by tabs, each escaped (TerminalText), as one line (with the archive's mark
    /// after them, as MarkKnownPhotos says).
    void PhotoListed(int number, const std::string& fileName, const std::string& address,
                     const std::string& referer) override;
    /// Prints texts::PhotosNotFound.
    void PhotosNotFound(int declared, int found) override;
    /// Prints texts::PageNotRead.
    void PageNotRead(int page, const std::string& status, const std::string& address) override;
    /// Prints texts::PhotosPastCeiling.
    void PhotosPastCeiling(int declared, int taken) override;
    /// Counts the photo in Stored().
    void PhotoStored(int number) override;
    /// Keeps `step` for FailedStep().
    void JobFailedAt(const std::string& step) override { failedStep_ = step; }

    /// The photos stored so far; lock-free, so a signal handler may read it.
    const std::atomic<int>& Stored() const { return stored_; }

    /// Counts each photo stored from now on in `total` too (a count across albums, say), which
    /// must outlive the window.
    void AlsoCountStoredIn(std::atomic<int>& total) { total_ = &total; }
    /// The step that the failure ending the job came from, as the job told it; empty when it
    /// told none.
    const std::string& FailedStep() const { return failedStep_; }

    /// Body bytes have arrived: the live line shows them, with the rate and the time left.
    void BytesReceived(std::size_t bytes);
    /// Prints `text` as a line of its own, escaped, above the live status line when there is
    /// one (which is drawn again below it), quiet or not.
    void Note(const std::string& text) { PrintLine(text); }
    /// True when the status is one line redrawn in place (and not quiet).
    bool Live() const { return display_.live && !display_.quiet; }

    /// The last status text set.
    const std::string& Status() const { return status_; }
    /// On a live display, erases the status line so that other text can start at the left
    /// edge; does nothing otherwise.
    void CloseStatusLine();

    /// The live line for a status (escaped), a progress and a width: a bar, "position/max" and
    /// the status text, cut at a character boundary to fit `columns` - 1 columns of the
    /// terminal (a wide character takes two), so that it never fills the last column.
    /// With bytes in `throughput`, they follow "position/max": "3,4 МБ 512 КБ/с ~0:07".
    static std::string LiveLine(const std::string& status, int position, int max, int columns,
                                const Throughput& throughput = {});
    /// `bytes` as the live line shows them: "812 Б", "3,4 КБ", "12 МБ" (1024 to a step, one
    /// decimal below 10).
    static std::string ByteSize(double bytes);

private:
    using Clock = std::chrono::steady_clock;
    /// Draws the live line; unless `now` is set, not sooner than kRedrawPace after the last.
    void Redraw(bool now = false);
    Throughput Measure(Clock::time_point now);
    /// Prints `text` as a line of its own, escaped, above the live status line when there is
    /// one (which is drawn again below it).
    void PrintLine(const std::string& text);

    Arguments arguments_;
    TextOutput& out_;
    TextOutput* listOut_ = nullptr;
    bool markKnown_ = false;
    /// The last photo told as PhotoKnown; 0 for none.
    int lastKnown_ = 0;
    Display display_;
    std::function<int()> presses_;
    std::string status_;
    int position_ = 0;
    int max_ = 100;
    bool running_ = false;
    /// What the live line shows now; empty when no line is drawn.
    std::string drawn_;
    /// Ctrl-C presses at the last drawing of the live line.
    int pressesSeen_ = 0;
    std::optional<Clock::time_point> lastDraw_;
    std::atomic<int> stored_{0};
    std::atomic<int>* total_ = nullptr;
    std::string failedStep_;
    /// True when a drawing was held back by the pace.
    bool pending_ = false;
    long long bytes_ = 0;
    /// When the phase started.
    Clock::time_point phaseStart_;
    /// (when, bytes so far) over the last few seconds, oldest first: the rate's window.
    std::deque<std::pair<Clock::time_point, long long>> samples_;
};

} // namespace ag::cli
