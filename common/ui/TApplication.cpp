#include "common/ui/TApplication.h"

#include "common/core/AddressPassword.h"
#include "common/core/Exceptions.h"
#include "common/ui/StopSignalWatch.h"
#include "common/ui/ToolkitTranslation.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace ag {

TApplication* Application = nullptr;

namespace {

std::string RunningExecutablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

/// The program's icon, which its window library builds in (ag_ui_add_program_icon).
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/ag/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

/// The toolkit's messages while it starts, held back so that a start that fails gives the
/// program's own line alone; and what a fatal one (the toolkit cannot start) does instead.
struct StartMessages {
    struct Held {
        QtMsgType type;
        std::string category;
        QString text;
    };
    static inline std::vector<Held> held;
    static inline const std::function<void()>* onFatal = nullptr;

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg && onFatal && *onFatal)
            (*onFatal)();
        held.push_back({type, context.category ? context.category : "", text});
    }
};

/// Creates the QApplication with StartMessages catching its messages, then gives the held ones
/// to the handler that was in place before.
std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv,
                                           const std::function<void()>& onNoDisplay) {
    StartMessages::onFatal = &onNoDisplay;
    const QtMessageHandler previous = qInstallMessageHandler(&StartMessages::Hold);
    struct Restore {
        QtMessageHandler previous;
        ~Restore() {
            qInstallMessageHandler(previous);
            StartMessages::onFatal = nullptr;
        }
    };
    auto application = [&] {
        const Restore restore{previous};
        return std::make_unique<QApplication>(argc, argv);
    }();
    for (const StartMessages::Held& message : std::exchange(StartMessages::held, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        if (previous)
            previous(message.type, context, message.text);
        else
            std::fputs(qPrintable(qFormatLogMessage(message.type, context, message.text) + '\n'),
                       stderr);
    }
    return application;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
    Application = this;
}

TApplication::~TApplication() {
    while (!forms_.empty()) {
        OwnedForm owned = std::move(forms_.back());
        forms_.pop_back();
        if (owned.form.get() == mainForm_)
            mainForm_ = nullptr;
        owned.form.reset();
        if (owned.clearReference)
            owned.clearReference();
    }
    // Before the toolkit that it is installed in.
    toolkitTranslation_.reset();
    ownQApplication_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    if (!QApplication::instance())
        ownQApplication_ = StartToolkit(argc_, argv_, OnNoDisplay);
    // The windows' own closing decides when the program ends (TForm::Close).
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());
    // The windows' own texts are Russian in every locale; the toolkit's standard buttons
    // follow the user's language.
    toolkitTranslation_ = InstallToolkitTranslation(QLocale());
}

std::string TApplication::Title() const {
    return titleSet_ ? title_ : DefaultTitle(RunningExecutablePath());
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    titleSet_ = true;
}

std::string TApplication::DefaultTitle(const std::string& executablePath) {
    std::string name = std::filesystem::path(executablePath).filename().string();
    name = name.substr(0, name.find('.'));
    QString title = QString::fromStdString(name);
    if (title.isEmpty())
        return std::string();
    // The first character as a whole code point, so that a letter outside the BMP stays whole.
    const int firstLength = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
    return (title.left(firstLength) + title.mid(firstLength).toLower()).toStdString();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form, std::function<void()> clearReference) {
    TForm* created = form.get();
    forms_.push_back({std::move(form), std::move(clearReference)});
    if (!mainForm_)
        mainForm_ = created;
    created->DoCreate();
}

void TApplication::Run() {
    if (!mainForm_ || terminated_)
        return;
    mainForm_->Show();
    if (terminated_)
        return;
    QEventLoop loop;
    runLoop_ = &loop;
    loop.exec();
    runLoop_ = nullptr;
}

void TApplication::ProcessMessages() {
    if (OnProcessMessages) {
        const std::function<void()> observer = OnProcessMessages;
        DispatchEvent(observer);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (StopSignalWatch::Requested())
        throw EInterrupted();
}

void TApplication::Terminate() {
    terminated_ = true;
    if (runLoop_)
        runLoop_->exit(0);
}

void TApplication::HandleException(const std::exception& error) noexcept {
    // After SIGTERM or SIGHUP the failure is the job being abandoned: the program is ending,
    // and nobody is there to read a message.
    if (StopSignalWatch::Requested()) {
        Terminate();
        return;
    }
    try {
        if (OnException) {
            const auto handler = OnException;
            handler(error);
        } else {
            ShowException(error.what());
        }
    } catch (...) {
        // The display itself failed (out of memory, say): nothing is left to show it with.
    }
}

void TApplication::ShowException(const std::string& message) {
    // A failure names addresses without their passwords; the display makes sure of it.
    const std::string shown = ag::WithoutPasswords(message);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No toolkit to show a box with (it failed to start): the message goes to the log.
        qCritical("%s: %s", Title().c_str(), shown.c_str());
        return;
    }
    QString text = QString::fromStdString(shown);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title()), text, QMessageBox::Ok,
                    mainForm_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void DispatchEvent(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        if (Application)
            Application->HandleException(error);
        else
            qWarning("Unhandled failure in an event handler: %s", error.what());
    } catch (...) {
        if (Application)
            Application->HandleException(Exception(""));
        else
            qWarning("Unhandled failure in an event handler");
    }
}

} // namespace ag
