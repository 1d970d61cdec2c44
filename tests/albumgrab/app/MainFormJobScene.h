/*
 * Builds the window under test beside a loopback server, runs a download job from a click and
 * records what the window shows at each message pump. SetUp makes the forms and installs the pump
 * hook; a test then calls Serve to publish an album, overrides single replies if it needs to, and
 * calls ClickDownload, which returns when the job is over. Afterwards it checks the recorded
 * pumps, the folder and the server's request counts. A running job is steered through onPump,
 * which gets the pump's number counted from 1.
 */
#pragma once

// The scene of the main window's whole-job tests: a window with its about box, a loopback copy
// of the site, and a record of what the window showed at each pump.

#include "albumgrab/Program.h"
#include "albumgrab/app/TAboutBox.h"
#include "albumgrab/app/TMainForm.h"
#include "common/core/Cp1251.h"
#include "common/core/SiteBase.h"
#include "common/ui/StopSignalWatch.h"
#include "common/ui/TApplication.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackRelay.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedVariable.h"
#include "tests/ui/ProxyRoute.h"
#include "tests/ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace mainformjobtest {

using agtest::LoopbackServer;
using albumgrab::AboutBox;
using albumgrab::MainForm;

// Qt keeps references to argc and argv while the application lives, so these are globals that
// outlast the fixture's app_.
inline int gArgc = 1;
inline char gArg0[] = "albumgrab_window_tests";
inline char* gArgv[] = {gArg0, nullptr};

inline const char* const kReady = "Готово. Скачано 5 изображений";
inline const char* const kAlbumInfo = "Получение информации об альбоме...";

// What the window showed when the job pumped messages.
struct Pump {
    std::string status;
    int position;
    int max;
    std::string button;
    bool visible;

    bool operator==(const Pump&) const = default;
};

inline void PrintTo(const Pump& p, std::ostream* os) {
    *os << "{\"" << p.status << "\", " << p.position << "/" << p.max << ", \"" << p.button << "\", "
        << (p.visible ? "visible" : "hidden") << "}";
}

// An album of the current layout: user "ivan", album 7, served page by page in Windows-1251.
struct Album {
    int declared;
    int perPage;
    std::vector<std::string> titles; // one photo per title

    // Rounds up: 5 declared at 2 a page give (5 + 1) / 2 = 3. It goes by the declared count, not
    // by titles, so a last page can be empty.
    int Pages() const { return (declared + perPage - 1) / perPage; }

    std::string Page(int page) const {
        std::string html = "<html><body>\n<div class=\"photoname\">\n  " +
                           std::to_string(declared) + " фото</div>\n<table>\n";
        const int first = (page - 1) * perPage;
        // Page 3 of five titles at 2 a page runs from 4 to min(6, 5) = 5, one photo; with four
        // titles it runs from 4 to 4 and the table stays empty.
        const int last = std::min<int>(first + perPage, static_cast<int>(titles.size()));
        for (int i = first; i < last; ++i) {
            html += "<tr><td class=\"picture\"><a href=\"/users/ivan/7/" + std::to_string(101 + i) +
                    "/\"><img src=\"/thumb/" + std::to_string(101 + i) + ".jpg\"></a></td>\n";
            html += "<td class=\"middle2\"><div class=\"photoname\"> <b>" + titles[i] +
                    "</b></div></td></tr>\n";
        }
        return ag::Utf8ToCp1251(html + "</table>\n</body></html>\n");
    }

    // The index counts from 0 and the number in the address from 101, matching the links that Page
    // writes: photo 0 is 101.jpg.
    static std::string PhotoTarget(int i) {
        return "/photo/ivan/7/" + std::to_string(101 + i) + ".jpg";
    }
    static std::string PhotoBody(int i) { return "JPEG-" + std::to_string(101 + i); }
};

const Album kFivePhotos{5, 2, {"Море", "Лес", "Горы", "Река", "Поле"}};

class MainFormJob : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // No site base is given: the album's own site is the loopback one.
        if (SiteBaseVariable().empty())
            qunsetenv(ag::kSiteBaseVariable);
        else
            qputenv(ag::kSiteBaseVariable, QByteArray::fromStdString(SiteBaseVariable()));
        app_.Initialize();
        app_.SetTitle(albumgrab::kTitle);
        app_.CreateForm(MainForm);
        app_.CreateForm(AboutBox);
        // The variable must be set before the forms are made; clearing it here means the job
        // itself runs without it.
        qunsetenv(ag::kSiteBaseVariable);
        MainForm->AlbumEdit->SetText(server_.Base() + "/users/ivan/7/");
        MainForm->mFolderEdit->SetText(Folder());
        MainForm->Show();
        // The entry is stored before onPump runs and before queued events are delivered, so it
        // shows the window as the job left it, without the effect of a click posted at that pump.
        app_.OnProcessMessages = [this] {
            pumps.push_back({MainForm->StatusLabel->Caption(),
                             MainForm->FullProgressBar->Position(),
                             MainForm->FullProgressBar->Max(), MainForm->DlButton->Caption(),
                             MainForm->isVisible()});
            if (onPump)
                onPump(static_cast<int>(pumps.size()));
        };
    }

    /// ALBUMGRAB_SITE_BASE while the window is made; empty for unset.
    virtual std::string SiteBaseVariable() const { return ""; }

    // Page 1 answers both at the bare album address and at ?page=1. Adding a target again replaces
    // its reply, so overrides go after this call, and a second call undoes them.
    void Serve(const Album& album) {
        server_.Add("/users/ivan/7/", LoopbackServer::Reply::Ok(album.Page(1)));
        for (int page = 1; page <= album.Pages(); ++page)
            server_.Add("/users/ivan/7/?page=" + std::to_string(page),
                        LoopbackServer::Reply::Ok(album.Page(page)));
        for (int i = 0; i < static_cast<int>(album.titles.size()); ++i)
            server_.Add(Album::PhotoTarget(i), LoopbackServer::Reply::Ok(Album::PhotoBody(i)));
    }

    std::string Folder() const { return folder_.filePath(QStringLiteral("album")).toStdString(); }

    /// Names of the files in the destination folder (hidden ones left out), sorted.
    std::vector<std::string> Files() const {
        return agtest::FileNames(Folder(), agtest::HiddenFiles::Left);
    }

    int Requests(const std::string& target) const { return server_.TimesRequested(target); }

    // rfind from position 0 is a prefix test. The count spans the whole test, so a second job adds
    // to it.
    int PhotoRequests() const {
        int count = 0;
        for (const std::string& target : server_.Targets())
            count += target.rfind("/photo/", 0) == 0;
        return count;
    }

    std::vector<std::string> PumpStatuses() const {
        std::vector<std::string> statuses;
        for (const Pump& pump : pumps)
            statuses.push_back(pump.status);
        return statuses;
    }

    // Clearing restarts the pump numbers at 1. A click posted to the event queue does not pass
    // through here, so a nested job's pumps join the outer job's.
    void ClickDownload() {
        pumps.clear();
        MainForm->DlButton->Click();
    }

    // Members are destroyed in reverse order: the box closer goes before the application, and the
    // server and the folder outlast both.
    LoopbackServer server_;
    QTemporaryDir folder_;
    ag::TApplication app_{gArgc, gArgv};
    uitest::MessageBoxCloser boxes_;
    std::vector<Pump> pumps;
    std::function<void(int pump)> onPump;
};

} // namespace mainformjobtest
