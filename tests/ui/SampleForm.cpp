/*
 * Builds a 200 x 120 form whose constructor makes and places the six controls, passing itself as
 * the owner of each.
 */
#include "tests/ui/SampleForm.h"

namespace uitest {

using namespace ag;

SampleForm::SampleForm() {
    SetClientSize(200, 120);
    edit = new TEdit(this);
    edit->SetBounds(8, 8, 100, 21);
    edit->SetTabOrder(0);
    first = new TButton(this);
    first->SetBounds(8, 40, 60, 25);
    first->SetCaption("First");
    // Tab order differs from creation order: second has 1 and first has 2, so Tab goes from edit
    // to second before first.
    first->SetTabOrder(2);
    second = new TButton(this);
    second->SetBounds(80, 40, 60, 25);
    second->SetCaption("Second");
    second->SetTabOrder(1);
    check = new TCheckBox(this);
    check->SetBounds(8, 70, 100, 17);
    check->SetTabOrder(3);
    bar = new TProgressBar(this);
    bar->SetBounds(8, 95, 100, 17);
    bar->SetTabOrder(4);
    label = new TLabel(this);
    label->SetBounds(120, 8, 10, 13);
    label->SetCaption("Label");
}

} // namespace uitest
