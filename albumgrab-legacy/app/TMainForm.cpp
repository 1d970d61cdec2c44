#include "albumgrab-legacy/app/TMainForm.h"

#include "albumgrab-legacy/LineLayout.h"
#include "albumgrab-legacy/Program.h"
#include "albumgrab-legacy/app/TAboutBox.h"
#include "common/core/AlbumRun.h"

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
}

TMainForm::~TMainForm() = default;

ag::JobResult TMainForm::RunJob(const std::optional<std::string>& siteBase) {
    LineLayout layout;
    return ag::AlbumRun(*this, *this, layout, Getter).Run(siteBase);
}

ag::TForm* TMainForm::AboutForm() const {
    return AboutBox;
}

} // namespace legacy
