#pragma once

#include "common/core/JobWindow.h"

#include <functional>
#include <ostream>
#include <string>

namespace ag::cli {

/// The job's window on a terminal, made of the command line's arguments and a status output.
/// The album, folder and skip values are the arguments; every status text is shown on the
/// status output, either as a line of its own or, on an interactive terminal, as one line
/// redrawn in place with a progress bar; either way with its control characters escaped
/// (TerminalText). Quiet, it shows no status text at all. A photo that was not stored, an
/// album whose pages gave fewer photos than it declares, and an album that declares more
/// photos than a job takes, each get a line of their own on the status output, quiet or not.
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
    };

    /// `presses` gives the Ctrl-C presses so far (InterruptWatch::Presses in the programs).
    /// `out` must outlive the window.
    ConsoleWindow(Arguments arguments, std::ostream& out, Display display,
                  std::function<int()> presses);

    std::string AlbumText() const override { return arguments_.album; }
    std::string FolderText() const override { return arguments_.folder; }
    void SetFolderText(const std::string& text) override { arguments_.folder = text; }
    bool SkipExisting() const override { return arguments_.skipExisting; }
    /// True once ListPhotosTo has named an output.
    bool ListOnly() const override { return listOut_ != nullptr; }

    /// Makes the window's jobs list their photos (ag::JobInputs::ListOnly), each as a line on
    /// `list`, which must outlive the window.
    void ListPhotosTo(std::ostream& list) { listOut_ = &list; }

    /// Throws ag::EInterrupted from the second Ctrl-C on; there is nothing else to dispatch.
    void ProcessMessages() override;
    /// True once a running job was asked to stop by Ctrl-C.
    bool CancelRequested() const override;

    void JobStarted() override;
    void StatusChanged(const std::string& text) override;
    void PhaseStarted(int steps) override;
    void StepDone() override;
    void RunningChanged(bool running) override { running_ = running; }

    /// Prints the photo's line (texts::PhotoNotStored).
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress) override;
    /// Prints the photo's number, file name, address and referring page on the list output,
    /// separated by tabs, each escaped (TerminalText), as one line.
    void PhotoListed(int number, const std::string& fileName, const std::string& address,
                     const std::string& referer) override;
    /// Prints texts::PhotosNotFound.
    void PhotosNotFound(int declared, int found) override;
    /// Prints texts::PhotosPastCeiling.
    void PhotosPastCeiling(int declared, int taken) override;

    /// The last status text set.
    const std::string& Status() const { return status_; }
    /// On a live display, erases the status line so that other text can start at the left
    /// edge; does nothing otherwise.
    void CloseStatusLine();

    /// The live line for a status, a progress and a width: a bar, "position/max" and the
    /// status text, cut at a character boundary to fit `columns` - 1 characters.
    static std::string LiveLine(const std::string& status, int position, int max, int columns);

private:
    void Redraw();
    /// Prints `text` as a line of its own, escaped, above the live status line when there is
    /// one (which is drawn again below it).
    void PrintLine(const std::string& text);

    Arguments arguments_;
    std::ostream& out_;
    std::ostream* listOut_ = nullptr;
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
};

} // namespace ag::cli
