#pragma once

#include "common/cli/ProgramDescription.h"
#include "common/ui/TApplication.h"
#include "common/ui/WindowStartUp.h"
#include "tests/ui/UiTestSupport.h"

#include <QGuiApplication>

#include <string>

namespace uitest {

/// What a program's start-up showed once its main window was up, and how it ended.
struct StartUpSeen {
    int status = -1;        ///< what ag::RunWindows returned
    bool shown = false;     ///< the main window came up
    bool formsUp = false;   ///< the about box hidden then, the main window the application's
    std::string title;      ///< the application's title then
    std::string desktopId;  ///< the desktop file name given to the toolkit then
    bool formsGone = false; ///< both window references cleared once RunWindows returned
};

/// Runs the windows of `program` through ag::RunWindows (main window into `mainForm`, about box
/// into `aboutBox`) and presses the Exit button as soon as the main window shows.
template <class Main, class About>
StartUpSeen RunStartUpToExit(int& argc, char** argv, const ag::cli::ProgramDescription& program,
                             Main*& mainForm, About*& aboutBox) {
    StartUpSeen seen;
    WhenTrue running([&] { return mainForm && aboutBox && mainForm->isVisible(); },
                     [&] {
                         seen.formsUp =
                             !aboutBox->isVisible() && ag::Application->MainForm() == mainForm;
                         seen.title = ag::Application->Title();
                         seen.desktopId = QGuiApplication::desktopFileName().toStdString();
                         mainForm->ExitButton->Click();
                     });
    seen.status = ag::RunWindows(argc, argv, program, ag::MainAndAbout(mainForm, aboutBox));
    seen.shown = running.Fired();
    seen.formsGone = mainForm == nullptr && aboutBox == nullptr;
    return seen;
}

} // namespace uitest
