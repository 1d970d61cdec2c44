/*
 * Shows a job's progress on a text output and passes Ctrl-C presses back to the job. The job's
 * callbacks update the status, position and byte count and then call Redraw, which builds the line
 * with Measure and LiveLine and writes it only when it is due and has changed. drawn_ mirrors what
 * the terminal shows, so code that prints a line of its own first erases the status line through
 * CloseStatusLine and draws it again afterwards. A drawing held back by the pace waits in pending_
 * for ProcessMessages or a later callback.
 */
#include "common/cli/ConsoleWindow.h"

#include "common/cli/TerminalText.h"
#include "common/core/Exceptions.h"
#include "common/core/JobTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace ag::cli {

namespace {

constexpr int kBarWidth = 20;
/// The rate is measured over this much of the recent past, once at least kRateMinimum of it
/// has passed.
constexpr std::chrono::seconds kRateWindow{5};
constexpr std::chrono::milliseconds kRateMinimum{500};

/// "0:07", "12:34", "1:02:03".
std::string ClockText(std::chrono::seconds duration) {
    // 3723 seconds take the long form: 3723 / 3600 is 1, 3723 / 60 % 60 is 2 and 3723 % 60 is 3,
    // so "1:02:03".
    const long long total = duration.count();
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

} // namespace

ConsoleWindow::ConsoleWindow(Arguments arguments, TextOutput& out, Display display,
                             std::function<int()> presses)
    : arguments_(std::move(arguments)), out_(out), display_(std::move(display)),
      presses_(std::move(presses)) {}

void ConsoleWindow::StatusChanged(const std::string& text) {
    // Kept even when quiet, since Status() hands it out.
    status_ = text;
    if (display_.quiet)
        return;
    if (display_.live)
        Redraw();
    else
        out_.Line(TerminalText(text)); // one write per status
}

void ConsoleWindow::FinalStatusChanged(const std::string& text) {
    if (display_.finalStatusElsewhere && !display_.live)
        status_ = text;
    else
        StatusChanged(text);
}

void ConsoleWindow::JobStarted() {
    position_ = 0;
    bytes_ = 0;
    // Old samples must go together with the byte count: measured against their larger counts, the
    // new job's rate would come out negative.
    samples_.clear();
    phaseStart_ = display_.now();
    Redraw(true);
}

// Restarts the step count and its clock but leaves bytes_ and samples_ alone, so the rate runs on
// across phases.
void ConsoleWindow::PhaseStarted(int steps) {
    position_ = 0;
    max_ = steps;
    phaseStart_ = display_.now();
    Redraw(true);
}

void ConsoleWindow::StepDone() {
    ++position_;
    // The last step skips the pace, so a finished phase is not left showing an unfinished bar.
    Redraw(position_ == max_);
}

void ConsoleWindow::BytesReceived(std::size_t bytes) {
    bytes_ += static_cast<long long>(bytes);
    Redraw();
}

void ConsoleWindow::ProcessMessages() {
    if (pending_)
        Redraw();
    if (AbandonRequested())
        throw ag::EInterrupted();
}

bool ConsoleWindow::CancelRequested() const {
    return running_ && presses_() >= 1;
}

void ConsoleWindow::PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                                const std::string& address, const std::string& lastAddress) {
    PrintLine(texts::PhotoNotStored(number, fileName, reason, address, lastAddress));
}

void ConsoleWindow::PhotoKnown(int number, const std::string& /*fileName*/) {
    // Only the latest number is kept, so the mark is right only if a photo is told here before it
    // is listed and no other known photo comes between.
    lastKnown_ = number;
}

void ConsoleWindow::PhotoListed(int number, const std::string& fileName, const std::string& address,
                                const std::string& referer) {
    const bool redraw = !drawn_.empty();
    // The status line may share the terminal with the list.
    CloseStatusLine();
    const std::string mark = !markKnown_ ? "" : number == lastKnown_ ? "\tknown" : "\tnew";
    listOut_->Line(std::to_string(number) + '\t' + TerminalText(fileName) + '\t' +
                   TerminalText(address) + '\t' + TerminalText(referer) + mark);
    if (redraw)
        Redraw();
}

void ConsoleWindow::PhotosNotFound(int declared, int found) {
    PrintLine(texts::PhotosNotFound(declared, found));
}

void ConsoleWindow::PageNotRead(int page, const std::string& status, const std::string& address) {
    PrintLine(texts::PageNotRead(page, status, address));
}

void ConsoleWindow::PhotosPastCeiling(int declared, int taken) {
    PrintLine(texts::PhotosPastCeiling(declared, taken));
}

void ConsoleWindow::PhotoStored(int /*number*/) {
    stored_.fetch_add(1);
    if (total_ != nullptr)
        total_->fetch_add(1);
}

void ConsoleWindow::PrintLine(const std::string& text) {
    // Must be read before CloseStatusLine, which empties drawn_.
    const bool redraw = !drawn_.empty();
    CloseStatusLine();
    out_.Line(TerminalText(text)); // one write per line
    if (redraw)
        Redraw(true);
}

void ConsoleWindow::CloseStatusLine() {
    if (!display_.live || drawn_.empty())
        return;
    out_.WriteNow("\r\033[K");
    drawn_.clear();
}

std::string ConsoleWindow::ByteSize(double bytes) {
    static const char* const kUnits[] = {"Б", "КБ", "МБ", "ГБ", "ТБ"};
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    // The bound is 9.95 and not 10 because "%.1f" would round 9.96 to "10.0"; such a value is
    // printed as "10" instead. 3565158 bytes are divided twice to about 3.4 and give "3,4 МБ".
    if (unit > 0 && bytes < 9.95) {
        std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
        // The Russian decimal mark.
        *std::strchr(text, '.') = ',';
    } else {
        std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
    }
    return text;
}

std::string ConsoleWindow::LiveLine(const std::string& status, int position, int max, int columns,
                                    const Throughput& throughput) {
    // Only the bar uses the clamped position; the figures after it show the real one. With 7 of 30
    // steps done, 7 * 20 / 30 fills 4 of the 20 cells. The product is taken in long long so that a
    // large step count cannot overflow, and a max of 0 leaves the bar empty instead of dividing by
    // it.
    const int shown = std::clamp(position, 0, std::max(max, 0));
    const int filled =
        max > 0 ? static_cast<int>(static_cast<long long>(shown) * kBarWidth / max) : 0;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                       std::to_string(position) + "/" + std::to_string(max) + " ";
    if (throughput.bytes > 0) {
        line += ByteSize(static_cast<double>(throughput.bytes)) + " ";
        if (throughput.rate)
            line += ByteSize(*throughput.rate) + "/с ";
        if (throughput.left)
            line += "~" + ClockText(*throughput.left) + " ";
    }
    line += status;
    return std::string(FittingStart(line, std::max(columns - 1, 1)));
}

// Records a sample at each call besides computing. With samples at 0, 4 and 6 s and now at 9.5 s,
// the one at 0 is dropped, because the next is already 5.5 s old; the one at 4 stays as the start
// of the span.
Throughput ConsoleWindow::Measure(Clock::time_point now) {
    Throughput throughput{bytes_, std::nullopt, std::nullopt};
    // The oldest sample kept is the last one at or before the window's start, so that a rate
    // after a silent while spans it.
    while (samples_.size() > 1 && now - samples_[1].first >= kRateWindow)
        samples_.pop_front();
    samples_.emplace_back(now, bytes_);
    // The minimum also keeps the first sample, whose span is zero, from causing a division by
    // zero.
    if (const auto span = now - samples_.front().first; span >= kRateMinimum)
        throughput.rate = static_cast<double>(bytes_ - samples_.front().second) /
                          std::chrono::duration<double>(span).count();
    // With 4 of 10 steps done in 8 s, a step takes 2 s and the 6 left give 12 s. The check for a
    // position above 0 guards the division.
    if (position_ > 0 && position_ < max_) {
        const double perStep = std::chrono::duration<double>(now - phaseStart_).count() / position_;
        throughput.left = std::chrono::seconds(std::llround(perStep * (max_ - position_)));
    }
    return throughput;
}

void ConsoleWindow::Redraw(bool now) {
    // Callbacks may call this in any mode, since it does nothing unless there is a live line to
    // draw and a status to show.
    if (!display_.live || display_.quiet || status_.empty())
        return;
    const Clock::time_point time = display_.now();
    if (!now && lastDraw_ && time - *lastDraw_ < kRedrawPace) {
        pending_ = true;
        return;
    }
    pending_ = false;
    // A Ctrl-C notice has been written on a line of its own since the last drawing: the
    // status line is to be drawn afresh below it.
    if (const int presses = presses_(); presses != pressesSeen_) {
        pressesSeen_ = presses;
        drawn_.clear();
    }
    const std::string line =
        LiveLine(TerminalText(status_), position_, max_, display_.columns(), Measure(time));
    // Set even when the text turns out unchanged, so the pace also limits how often the line is
    // built and measured.
    lastDraw_ = time;
    if (line == drawn_)
        return;
    // The erase comes after the text, to clear the tail of a longer previous line.
    out_.WriteNow('\r' + line + "\033[K");
    drawn_ = line;
}

} // namespace ag::cli
