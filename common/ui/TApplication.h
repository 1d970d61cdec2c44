#pragma once

#include "common/ui/TForm.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QEventLoop;
class QTranslator;

namespace ag {

/// The application object: it starts the widget toolkit, owns the forms that CreateForm
/// makes, runs the message loop until it is told to end, and shows the failures that leave
/// event handlers.
///
/// One per process; `Application` points to it while it lives. Every member runs on the
/// user-interface thread.
class TApplication {
public:
    /// `argc` and `argv` are the entry routine's; both must outlive the object.
    TApplication(int& argc, char** argv);
    /// Destroys the forms, the last created first, and then the toolkit when Initialize
    /// started it.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    /// Starts the widget toolkit (a QApplication) unless one exists already, gives the
    /// program its own icon, built in as :/ag/icons/<size>.png, and the toolkit's own texts
    /// in the user's language (the locale that QLocale() gives) while this object lives
    /// (InstallToolkitTranslation). Must run before any form is created. When the toolkit cannot
    /// open its display or platform (it would abort the process with its own messages), OnNoDisplay
    /// runs instead, while the toolkit's messages of its start are held back; those messages are
    /// given out as usual once the toolkit has started.
    void Initialize();

    /// What the program does when the toolkit cannot start (see Initialize): it must end the
    /// process (it runs inside the toolkit's fatal message, and the toolkit aborts once it
    /// returns). Empty: the toolkit aborts as it would without it.
    std::function<void()> OnNoDisplay;

    /// The task-bar text and the caption of the exception display. Until set it is
    /// DefaultTitle of the running executable's file.
    std::string Title() const;
    void SetTitle(const std::string& title);

    /// The title of a program that sets none: the file name of `executablePath` without its
    /// folder, cut before its first ".", every letter after the first in lower case
    /// ("/opt/MyGRAB.Tool.exe" gives "Mygrab").
    static std::string DefaultTitle(const std::string& executablePath);

    /// Constructs a form of class T (default constructor), stores it in `reference`, takes
    /// ownership and runs its OnCreate. The first form created becomes the main form, whose
    /// closing ends the application. `reference` is cleared when the form is destroyed and
    /// must outlive the application object.
    template <class T> void CreateForm(T*& reference);
    /// As above, without a reference to keep: returns the form, which the application owns.
    template <class T> T* CreateForm();

    /// The first form created; nullptr before.
    TForm* MainForm() const { return mainForm_; }

    /// Shows the main form and dispatches events until Terminate. Returns at once when
    /// Terminate ran before, or when there is no main form.
    void Run();

    /// Dispatches every event waiting in the queue, then returns. Handlers (clicks, a modal
    /// form, even the handler that is calling this) run inside this call. Throws EInterrupted
    /// once a StopSignalWatch has seen SIGTERM or SIGHUP.
    void ProcessMessages();

    /// Asks the application to end: the message loop of Run ends when control is back in it,
    /// that is once the handler now running has returned. Nothing else is told: a job that
    /// pumps messages goes on, and the windows stay until the application object is destroyed.
    void Terminate();
    bool Terminated() const { return terminated_; }

    /// Receives the failures that leave event handlers instead of the default display, when
    /// bound (tests bind it so that no box blocks them). A failure that is no std::exception
    /// arrives as an ag::Exception with an empty message.
    std::function<void(const std::exception& error)> OnException;

    /// Hands a failure that left a handler to OnException or, when it is not bound, to
    /// ShowException; after SIGTERM or SIGHUP (StopSignalWatch) it shows nothing and calls
    /// Terminate instead. Never throws.
    void HandleException(const std::exception& error) noexcept;

    /// The default exception display: a modal message box captioned with Title, `message` as
    /// plain text, an error icon and an OK button. Returns when the box is closed. Without a
    /// running toolkit (Initialize failed) the message goes to standard error instead.
    void ShowException(const std::string& message);

    /// Called at the start of every ProcessMessages, before any event is dispatched; for
    /// tests and tools that watch a job's pumping points. Empty by default.
    std::function<void()> OnProcessMessages;

private:
    void AdoptForm(std::unique_ptr<TForm> form, std::function<void()> clearReference);

    struct OwnedForm {
        std::unique_ptr<TForm> form;
        std::function<void()> clearReference;
    };

    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> ownQApplication_;
    std::unique_ptr<QTranslator> toolkitTranslation_;
    std::string title_;
    bool titleSet_ = false;
    std::vector<OwnedForm> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    QPointer<QEventLoop> runLoop_;
};

/// The application object while it lives, else nullptr.
extern TApplication* Application;

/// Runs an event handler the way the layer dispatches every event: a failure that leaves it
/// goes to Application->HandleException and never further, so that no exception crosses the
/// toolkit's event loop.
void DispatchEvent(const std::function<void()>& handler) noexcept;

template <class T> void TApplication::CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    T** slot = &reference;
    AdoptForm(std::move(form), [slot] { *slot = nullptr; });
}

template <class T> T* TApplication::CreateForm() {
    auto form = std::make_unique<T>();
    T* created = form.get();
    AdoptForm(std::move(form), {});
    return created;
}

} // namespace ag
