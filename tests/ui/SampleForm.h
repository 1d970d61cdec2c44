#pragma once

#include "common/ui/TButton.h"
#include "common/ui/TCheckBox.h"
#include "common/ui/TEdit.h"
#include "common/ui/TForm.h"
#include "common/ui/TLabel.h"
#include "common/ui/TProgressBar.h"

namespace uitest {

/// A small form with a control of each kind, as a program's window would build it: the edit
/// first in the tab order, then `second`, `first`, the check box and the bar; the label takes
/// no focus. The controls are owned by the form.
class SampleForm : public ag::TForm {
public:
    SampleForm();

    ag::TEdit* edit;
    ag::TButton* first;
    ag::TButton* second;
    ag::TCheckBox* check;
    ag::TProgressBar* bar;
    ag::TLabel* label;
};

} // namespace uitest
