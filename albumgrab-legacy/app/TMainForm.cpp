#include "albumgrab-legacy/app/TMainForm.h"

#include "albumgrab-legacy/LegacyAlbumJob.h"
#include "albumgrab-legacy/Program.h"
#include "albumgrab-legacy/app/TAboutBox.h"
#include "common/core/SiteBase.h"

namespace legacy {

TMainForm* MainForm = nullptr;

namespace {

// The example in the two edits: one album, which the user overwrites.
constexpr const char* kExampleAlbum = "205177";

} // namespace

TMainForm::TMainForm(QWidget* owner)
    : ag::TDownloadForm(owner), siteBase_(ag::SiteBaseFromEnvironment(kSiteBase)) {
    Placement placement;
    placement.clientHeight = 184;
    placement.left = 192;
    placement.top = 105;
    placement.buttonsTop = 152;
    placement.version = kVersion;
    placement.albumExample = siteBase_ + "/album.php?id=" + kExampleAlbum;
    placement.folderExample = kExampleAlbum;
    CreateDownloadControls(placement);
    Getter.SetPump([this] { ProcessMessages(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::DlButtonClick(ag::TObject*) {
    LegacyAlbumJob job(*this, Getter, siteBase_);
    (void)job.Run();
}

ag::TForm* TMainForm::AboutForm() const {
    return AboutBox;
}

} // namespace legacy
