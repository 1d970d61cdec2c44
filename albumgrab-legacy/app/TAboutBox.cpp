#include "albumgrab-legacy/app/TAboutBox.h"

#include "albumgrab-legacy/Program.h"

#include <QFont>

#include <string>

namespace legacy {

TAboutBox* AboutBox = nullptr;

namespace {

/// The host of the built-in site, as the purpose paragraph names it.
std::string SiteHost() {
    const std::string base = kSiteBase;
    const std::size_t scheme = base.find("://");
    return scheme == std::string::npos ? base : base.substr(scheme + 3);
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : ag::TForm(owner) {
    using namespace ag;
    SetCaption("О программе");
    SetBorderStyle(TFormBorderStyle::Single);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(281, 185);
    SetPosition(TPosition::MainFormCenter);

    Label1 = new TLabel(this);
    QFont titleFont = font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->SetBounds(8, 8, 166, 16);
    Label1->SetCaption(std::string("Tarnel Albumgrab ") + kVersion);

    Label2 = new TLabel(this);
    Label2->SetAutoSize(false);
    Label2->SetWordWrap(true);
    Label2->SetBounds(8, 32, 265, 81);
    Label2->SetCaption("Программа скачивает целые фотоальбомы с фотохостинга " + SiteHost() +
                       ". Идея такая: скачивать вручную тяжело, ведь приходится прокликивать "
                       "все фотографии, да ещё и не по одному разу. С этой программой всё "
                       "становится очень просто.");

    Label3 = new TLabel(this);
    Label3->SetBounds(8, 128, 222, 13);
    Label3->SetCaption("© 2006 Tarnel. Все права защищены.");

    Label4 = new TLabel(this);
    Label4->SetBounds(8, 144, 98, 13);
    Label4->SetCaption("e-mail: tarnel@example.org");

    Label5 = new TLabel(this);
    Label5->SetBounds(8, 160, 81, 13);
    Label5->SetCaption("icq # 123456789");

    Button1 = new TButton(this);
    Button1->SetBounds(120, 152, 153, 25);
    Button1->SetCaption("Закрыть окно");
    Button1->SetModalResult(mrOk);
    Button1->SetTabOrder(0);
    Button1->OnClick = BindEvent(this, &TAboutBox::Button1Click);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::Button1Click(ag::TObject*) {
    Close();
}

} // namespace legacy
