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

    // What became of single photos, for a front end that reports them (the command line).
    // The window shows none of it: by default each does nothing. `number` counts from 1 in
    // the order of the download; `fileName` is the photo's file name without its folder.

    /// The photo was not stored: `reason` is the failure's own message (it may span lines),
    /// `address` the photo's image address, `lastAddress` the address its request ended at
    /// after the redirects it followed (or refused to follow): `address` itself when there were
    /// none. The job goes on with the next photo.
    virtual void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                             const std::string& address, const std::string& lastAddress) {
        (void)number, (void)fileName, (void)reason, (void)address, (void)lastAddress;
    }
    /// The photo was left alone because its file was already there (the skip option).
    virtual void PhotoSkipped(int number, const std::string& fileName) {
        (void)number, (void)fileName;
    }
    /// The album declares `declared` photos (of which the job takes at most kMaxAlbumPhotos)
    /// but its pages, read to the end, gave only `found` that can be fetched (each needs a
    /// link and a name); the others cannot be stored. Said once per job, after the page scan,
    /// and only when found < declared.
    virtual void PhotosNotFound(int declared, int found) { (void)declared, (void)found; }
    /// The album declares `declared` photos, more than the job takes: it takes the first
    /// `taken` (kMaxAlbumPhotos), and the others cannot be stored. Said once per job, once
    /// the album's first page has been read, before its other pages are asked for.
    virtual void PhotosPastCeiling(int declared, int taken) { (void)declared, (void)taken; }
};

} // namespace ag
