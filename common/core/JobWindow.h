#pragma once

#include <string>

namespace ag {

/// The window as a download job sees it: exactly the operations that a job performs on its
/// window, and nothing else. The main window implements it over its controls, the command
/// line over its arguments and the terminal, the tests with a scripted fake. Every getter
/// reads the current value afresh; texts are UTF-8.
class JobWindow {
public:
    /// Which handler the Download button runs when clicked.
    enum class ButtonHandler { Download, Cancel };

    virtual ~JobWindow() = default;

    /// Text of the album address edit.
    virtual std::string AlbumText() const = 0;
    /// Text of the destination folder edit.
    virtual std::string FolderText() const = 0;
    virtual void SetFolderText(const std::string& text) = 0;
    /// Whether "do not touch files already downloaded" is ticked; false where there is no such
    /// option.
    virtual bool SkipExisting() const = 0;

    /// Caption of the status line.
    virtual void SetStatus(const std::string& text) = 0;

    virtual void SetProgressPosition(int position) = 0;
    virtual int ProgressPosition() const = 0;
    virtual void SetProgressMax(int max) = 0;

    virtual void SetButtonCaption(const std::string& caption) = 0;
    virtual void SetButtonHandler(ButtonHandler handler) = 0;

    /// Dispatches every event waiting for the window, then returns. Handlers of the window
    /// (Cancel, About, edits, even a nested job) run inside this call.
    virtual void ProcessMessages() = 0;

    /// The stop flag of the running job.
    virtual bool CancelRequested() const = 0;
    virtual void SetCancelRequested(bool value) = 0;
};

} // namespace ag
