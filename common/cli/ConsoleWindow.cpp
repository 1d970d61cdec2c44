#include "common/cli/ConsoleWindow.h"

#include "common/cli/TerminalText.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"

#include <algorithm>

namespace ag::cli {

namespace {

constexpr int kBarWidth = 20;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// `text` cut to at most `characters` UTF-8 characters.
std::string CutToCharacters(const std::string& text, int characters) {
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i]))
            continue;
        if (seen == characters)
            return text.substr(0, i);
        ++seen;
    }
    return text;
}

} // namespace

ConsoleWindow::ConsoleWindow(Arguments arguments, std::ostream& out, Display display,
                             std::function<int()> presses)
    : arguments_(std::move(arguments)), out_(out), display_(std::move(display)),
      presses_(std::move(presses)) {}

void ConsoleWindow::StatusChanged(const std::string& text) {
    status_ = text;
    if (display_.quiet)
        return;
    if (display_.live)
        Redraw();
    else
        out_ << TerminalText(text) + '\n' << std::flush; // one write per status
}

void ConsoleWindow::JobStarted() {
    position_ = 0;
    Redraw();
}

void ConsoleWindow::PhaseStarted(int steps) {
    position_ = 0;
    max_ = steps;
    Redraw();
}

void ConsoleWindow::StepDone() {
    ++position_;
    Redraw();
}

void ConsoleWindow::ProcessMessages() {
    if (presses_() >= 2)
        throw ag::EInterrupted();
}

bool ConsoleWindow::CancelRequested() const {
    return running_ && presses_() >= 1;
}

void ConsoleWindow::PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                                const std::string& address, const std::string& lastAddress) {
    PrintLine(texts::PhotoNotStored(number, fileName, reason, address, lastAddress));
}

void ConsoleWindow::PhotoListed(int number, const std::string& fileName, const std::string& address,
                                const std::string& referer) {
    const bool redraw = !drawn_.empty();
    // The status line may share the terminal with the list.
    CloseStatusLine();
    *listOut_ << std::to_string(number) + '\t' + TerminalText(fileName) + '\t' +
                     TerminalText(address) + '\t' + TerminalText(referer) + '\n'
              << std::flush;
    if (redraw)
        Redraw();
}

void ConsoleWindow::PhotosNotFound(int declared, int found) {
    PrintLine(texts::PhotosNotFound(declared, found));
}

void ConsoleWindow::PhotosPastCeiling(int declared, int taken) {
    PrintLine(texts::PhotosPastCeiling(declared, taken));
}

void ConsoleWindow::PrintLine(const std::string& text) {
    const bool redraw = !drawn_.empty();
    CloseStatusLine();
    out_ << TerminalText(text) + '\n' << std::flush; // one write per line
    if (redraw)
        Redraw();
}

void ConsoleWindow::CloseStatusLine() {
    if (!display_.live || drawn_.empty())
        return;
    out_ << "\r\033[K" << std::flush;
    drawn_.clear();
}

std::string ConsoleWindow::LiveLine(const std::string& status, int position, int max, int columns) {
    const int shown = std::clamp(position, 0, std::max(max, 0));
    const int filled =
        max > 0 ? static_cast<int>(static_cast<long long>(shown) * kBarWidth / max) : 0;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                       std::to_string(position) + "/" + std::to_string(max) + " " + status;
    return CutToCharacters(line, std::max(columns - 1, 1));
}

void ConsoleWindow::Redraw() {
    if (!display_.live || display_.quiet || status_.empty())
        return;
    // A Ctrl-C notice has been written on a line of its own since the last drawing: the
    // status line is to be drawn afresh below it.
    if (const int presses = presses_(); presses != pressesSeen_) {
        pressesSeen_ = presses;
        drawn_.clear();
    }
    const std::string line = LiveLine(TerminalText(status_), position_, max_, display_.columns());
    if (line == drawn_)
        return;
    out_ << '\r' + line + "\033[K" << std::flush;
    drawn_ = line;
}

} // namespace ag::cli
