/*
 * Builds a dialog at absolute pixel positions, some constant and some taken from the placement
 * that a derived form passes in. The frame is set up first, then the controls are created as
 * children of the form. A click on the button goes through TButton, which stores the modal result
 * in the form before it calls the handler here that closes it.
 */
#include "common/ui/TAboutForm.h"

#include "common/core/JobTexts.h"

#include <QFont>

namespace ag {

TAboutForm::TAboutForm(QWidget* owner, const Placement& placement) : TForm(owner) {
    SetCaption(texts::kAbout);
    SetBorderStyle(TFormBorderStyle::Single);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(placement.clientSize.width(), placement.clientSize.height());
    SetPosition(TPosition::MainFormCenter);

    Label1 = new TLabel(this);
    // A copy of the form's font, so the change stays with this label.
    QFont titleFont = font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->SetBounds(8, 8, placement.titleWidth, 16);
    Label1->SetCaption(texts::ProgramTitle(placement.version));

    Label2 = new TLabel(this);
    Label2->SetAutoSize(false);
    Label2->SetWordWrap(true);
    const QRect& purpose = placement.purposeBounds;
    Label2->SetBounds(purpose.x(), purpose.y(), purpose.width(), purpose.height());
    Label2->SetCaption(placement.purpose);

    Label3 = new TLabel(this);
    Label3->SetBounds(8, placement.noticeTop, 222, 13);
    Label3->SetCaption(texts::kCopyright);

    Label4 = new TLabel(this);
    // Rows 13 high at steps of 16 leave 3 pixels between them: a top of 100 gives 100, 116 and
    // 132.
    Label4->SetBounds(8, placement.noticeTop + 16, 98, 13);
    Label4->SetCaption(texts::kEmail);

    Label5 = new TLabel(this);
    Label5->SetBounds(8, placement.noticeTop + 32, 81, 13);
    Label5->SetCaption(texts::kIcq);

    Button1 = new TButton(this);
    Button1->SetBounds(placement.closeButton.x(), placement.closeButton.y(), 153, 25);
    Button1->SetCaption(texts::kCloseAbout);
    Button1->SetModalResult(mrOk);
    Button1->SetTabOrder(0);
    Button1->OnClick = BindEvent(this, &TAboutForm::Button1Click);
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::Button1Click(TObject*) {
    Close();
}

} // namespace ag
