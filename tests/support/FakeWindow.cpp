/*
 * Stands in for a job's window: events update the current values and add to the records, and
 * RunningChanged decides what Click does.
 */
#include "tests/support/FakeWindow.h"

namespace agtest {

void FakeWindow::Click(const std::function<void()>& onDownload) {
    if (handler == ButtonHandler::Cancel)
        cancel = true;
    else if (onDownload)
        onDownload();
}

void FakeWindow::StatusChanged(const std::string& text) {
    status = text;
    statuses.push_back(text);
}

void FakeWindow::PhaseStarted(int steps) {
    position = 0;
    max = steps;
    maxima.push_back(steps);
}

void FakeWindow::RunningChanged(bool running) {
    // Cleared only at a start, so a test can still see after the job that Cancel was pressed.
    if (running)
        cancel = false;
    caption = running ? "Отменить" : "Скачать";
    handler = running ? ButtonHandler::Cancel : ButtonHandler::Download;
}

void FakeWindow::ProcessMessages() {
    ++pumps;
    statusAtPump.push_back(status);
    if (OnPump)
        OnPump(pumps, *this);
}

} // namespace agtest
