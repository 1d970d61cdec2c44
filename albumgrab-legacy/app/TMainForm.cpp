/*
 * Sets up the download window: lays out the shared controls, then hands the base class what its
 * jobs run with.
 */
#include "albumgrab-legacy/app/TMainForm.h"

#include "albumgrab-legacy/Program.h"
#include "albumgrab-legacy/app/TAboutBox.h"
#include "albumgrab-legacy/cli/CommandLine.h"

namespace legacy {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* owner) : ag::TDownloadForm(owner) {
    Placement placement;
    placement.clientHeight = 184;
    placement.left = 192;
    placement.top = 105;
    placement.buttonsTop = 152;
    placement.version = kVersion;
    placement.albumExample = ExampleAlbum(ExampleSite(kExampleSite));
    placement.folderExample = kExampleAlbum;
    CreateDownloadControls(placement);
    Getter.SetPump([this] { ProcessMessages(); });
    // Only the layout factory is taken from the command line's description; requests go through
    // this window's own Getter, not through makeClient.
    SetJob(Getter, Description().makeLayout);
}

TMainForm::~TMainForm() = default;

ag::TForm* TMainForm::AboutForm() const {
    return AboutBox;
}

} // namespace legacy
