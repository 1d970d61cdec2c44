#include "tests/support/FakeWindow.h"

namespace agtest {

void FakeWindow::Click(const std::function<void()>& onDownload) {
    if (handler == ButtonHandler::Cancel)
        cancel = true;
    else if (onDownload)
        onDownload();
}

void FakeWindow::SetStatus(const std::string& text) {
    status = text;
    statuses.push_back(text);
}

void FakeWindow::SetProgressMax(int m) {
    max = m;
    maxima.push_back(m);
}

void FakeWindow::ProcessMessages() {
    ++pumps;
    statusAtPump.push_back(status);
    if (OnPump)
        OnPump(pumps, *this);
}

} // namespace agtest
