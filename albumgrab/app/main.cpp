// Entry routine of albumgrab: the command line when it is given arguments, else the windows.

#include "CommandLine.h"
#include "Program.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TMainForm.h"

#include <QGuiApplication>

#include <exception>

int main(int argc, char** argv) {
    // The command line runs headless: no toolkit is started for it.
    if (argc > 1)
        return albumgrab::RunCommandLine(argc, argv);

    ag::TApplication application(argc, argv);
    try {
        application.Initialize();
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.albumgrab.Albumgrab"));
        application.SetTitle(albumgrab::kTitle);
        application.CreateForm(albumgrab::MainForm);
        application.CreateForm(albumgrab::AboutBox);
        application.Run();
    } catch (const std::exception& error) {
        application.ShowException(error.what());
    } catch (...) {
        application.ShowException("");
    }
    return 0;
}
