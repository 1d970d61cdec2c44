#pragma once

#include "common/core/JobWindow.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace agtest {

/// A front end for tests: plain fields for every input, a record of every event, and a
/// scripted pump. `OnPump` runs inside ProcessMessages with the pump's number (from 1) and
/// can press Cancel, edit the folder, tick the skip option and so on. Its Download button
/// follows RunningChanged as the window's does.
class FakeWindow : public ag::JobWindow {
public:
    /// Which handler the Download button runs when clicked.
    enum class ButtonHandler { Download, Cancel };

    std::string album;
    std::string folder;
    bool skipExisting = false;
    std::string status;
    int position = 0;
    int max = 100;
    std::string caption = "Скачать";
    ButtonHandler handler = ButtonHandler::Download;
    bool cancel = false;
    /// What AbandonRequested() gives (false while empty).
    std::function<bool()> abandon;

    /// Every status text set, in order.
    std::vector<std::string> statuses;
    /// Every maximum set, in order.
    std::vector<int> maxima;
    /// The status text at each pump, in order.
    std::vector<std::string> statusAtPump;
    int pumps = 0;
    std::function<void(int pump, FakeWindow& window)> OnPump;

    /// A photo the job told as failed, or as skipped or known (reason and addresses empty).
    struct PhotoReport {
        int number = 0;
        std::string fileName;
        std::string reason;
        std::string address;
        std::string lastAddress;
    };
    std::vector<PhotoReport> failed;
    std::vector<PhotoReport> skipped;
    std::vector<PhotoReport> known;
    /// Each (declared, found) told, in order.
    std::vector<std::pair<int, int>> notFound;
    /// Each (declared, taken) told, in order.
    std::vector<std::pair<int, int>> pastCeiling;
    /// A page the job told as read although its answer gave none.
    struct PageReport {
        int page = 0;
        std::string status;
        std::string address;
    };
    std::vector<PageReport> pagesNotRead;

    /// What a click on the Download button does now: sets the flag when the button runs
    /// Cancel; `onDownload` runs when it runs Download (a nested job, say).
    void Click(const std::function<void()>& onDownload = {});

    std::string AlbumText() const override { return album; }
    std::string FolderText() const override { return folder; }
    void SetFolderText(const std::string& text) override { folder = text; }
    bool SkipExisting() const override { return skipExisting; }
    void ProcessMessages() override;
    bool CancelRequested() const override { return cancel; }
    bool AbandonRequested() const override { return abandon && abandon(); }

    void JobStarted() override { position = 0; }
    void StatusChanged(const std::string& text) override;
    void PhaseStarted(int steps) override;
    void StepDone() override { ++position; }
    void RunningChanged(bool running) override;
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress) override {
        failed.push_back({number, fileName, reason, address, lastAddress});
    }
    void PhotoSkipped(int number, const std::string& fileName) override {
        skipped.push_back({number, fileName, {}, {}, {}});
    }
    void PhotoKnown(int number, const std::string& fileName) override {
        known.push_back({number, fileName, {}, {}, {}});
    }
    void PhotosNotFound(int declared, int found) override {
        notFound.emplace_back(declared, found);
    }
    void PhotosPastCeiling(int declared, int taken) override {
        pastCeiling.emplace_back(declared, taken);
    }
    void PageNotRead(int page, const std::string& status, const std::string& address) override {
        pagesNotRead.push_back({page, status, address});
    }
};

} // namespace agtest
