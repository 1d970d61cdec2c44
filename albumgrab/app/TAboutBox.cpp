#include "albumgrab/app/TAboutBox.h"

#include "albumgrab/Program.h"

#include <QFont>

namespace albumgrab {

TAboutBox* AboutBox = nullptr;

const char* const VersionHistoryText =
    "История версий:\n"
    "0.1 - начальная версия. Скачивать может.\n"
    "0.2 - добавлена пара опций, учтены изменения на фотохостинге.\n"
    "0.3 - очередная погоня за изменениями.\n"
    "0.4 - программа переведена на аппарат регулярных выражений.\n"
    "0.45 - фотохостинг ввёл защиту от автора. Защита преодолена.\n"
    "Администрации фотохостинга: давайте будем вежливы друг к другу и к нашим "
    "пользователям, которых станет больше.\n"
    "P.S: программа не является вредоносной, создавалась исключительно в образовательных "
    "целях. Это так, для галочки.";

TAboutBox::TAboutBox(QWidget* owner) : ag::TForm(owner) {
    using namespace ag;
    SetCaption("О программе");
    SetBorderStyle(TFormBorderStyle::Single);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(420, 296);
    SetPosition(TPosition::MainFormCenter);
    OnCreate = BindEvent(this, &TAboutBox::FormCreate);

    Label1 = new TLabel(this);
    QFont titleFont = font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->SetBounds(8, 8, 174, 16);
    Label1->SetCaption(std::string("Tarnel Albumgrab ") + kVersion);

    Label2 = new TLabel(this);
    Label2->SetAutoSize(false);
    Label2->SetWordWrap(true);
    Label2->SetBounds(8, 32, 409, 57);
    Label2->SetCaption(
        "Программа скачивает целые фотоальбомы с фотохостинга. Идея такая: скачивать вручную "
        "тяжело, ведь приходится прокликивать все фотографии, да ещё и не по одному разу. "
        "С этой программой всё становится очень просто.");

    Label3 = new TLabel(this);
    Label3->SetBounds(8, 240, 222, 13);
    Label3->SetCaption("© 2006 Tarnel. Все права защищены.");

    Label4 = new TLabel(this);
    Label4->SetBounds(8, 256, 98, 13);
    Label4->SetCaption("e-mail: tarnel@example.org");

    Label5 = new TLabel(this);
    Label5->SetBounds(8, 272, 81, 13);
    Label5->SetCaption("icq # 123456789");

    Button1 = new TButton(this);
    Button1->SetBounds(264, 264, 153, 25);
    Button1->SetCaption("Закрыть окно");
    Button1->SetModalResult(mrOk);
    Button1->SetTabOrder(0);
    Button1->OnClick = BindEvent(this, &TAboutBox::Button1Click);

    Label6 = new TLabel(this);
    Label6->SetAutoSize(false);
    Label6->SetWordWrap(true);
    Label6->SetBounds(8, 88, 409, 145);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::Button1Click(ag::TObject*) {
    Close();
}

void TAboutBox::FormCreate(ag::TObject*) {
    Label6->SetCaption(VersionHistoryText);
}

} // namespace albumgrab
