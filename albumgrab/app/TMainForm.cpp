#include "albumgrab/app/TMainForm.h"

#include "albumgrab/Program.h"
#include "albumgrab/app/TAboutBox.h"
#include "albumgrab/cli/CommandLine.h"
#include "common/core/JobTexts.h"

#include <QCoreApplication>

#include <string>

namespace albumgrab {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* owner) : ag::TDownloadForm(owner) {
    Placement placement;
    placement.clientHeight = 197;
    placement.left = 198;
    placement.top = 100;
    placement.buttonsTop = 165;
    placement.version = kVersion;
    placement.albumExample = ExampleAlbum(ExampleSite(kExampleSite));
    placement.folderExample = std::string(kExampleLogin) + "_" + kExampleAlbum;
    CreateDownloadControls(placement);

    CheckBox1 = new ag::TCheckBox(this);
    CheckBox1->SetBounds(8, 144, 305, 17);
    CheckBox1->SetCaption(ag::texts::kSkipExisting);
    CheckBox1->SetChecked(false);
    CheckBox1->SetTabOrder(6);

    // While a request waits the window takes its events, so it repaints and takes keys and
    // clicks; these are not the job's own pumps (ProcessMessages), which are the steps the
    // window shows. Exit, the close box, SIGTERM and SIGHUP reach a request and a pattern scan
    // through the window's AbandonRequested (AlbumRun::Run, RegexLayout).
    Getter.SetPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    SetJob(Getter, Description().makeLayout);
}

TMainForm::~TMainForm() = default;

ag::TForm* TMainForm::AboutForm() const {
    return AboutBox;
}

bool TMainForm::SkipExisting() const {
    return CheckBox1->Checked();
}

} // namespace albumgrab
