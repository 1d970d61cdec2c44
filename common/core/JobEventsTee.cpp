/*
 * Forwards a job's notices synchronously: a call returns once first_ and then second_ have handled
 * it, with no queue, no buffer and no state beyond the two references. Listeners therefore see the
 * same sequence of notices, interleaved one by one. An exception from first_ leaves before second_
 * is called, so second_ misses that notice. A notice added to JobEvents with an empty default body
 * must get a method here too, since without one the code still compiles and both listeners
 * silently lose it.
 */
#include "common/core/JobEventsTee.h"

namespace ag {

void JobEventsTee::JobStarted() {
    first_.JobStarted();
    second_.JobStarted();
}

void JobEventsTee::StatusChanged(const std::string& text) {
    first_.StatusChanged(text);
    second_.StatusChanged(text);
}

// Forwarded under its own name although the base class has a working default: that default would
// call StatusChanged on the tee, and a listener that shows the final text in a place of its own
// would get it as an ordinary status.
void JobEventsTee::FinalStatusChanged(const std::string& text) {
    first_.FinalStatusChanged(text);
    second_.FinalStatusChanged(text);
}

void JobEventsTee::PhaseStarted(int steps) {
    first_.PhaseStarted(steps);
    second_.PhaseStarted(steps);
}

void JobEventsTee::StepDone() {
    first_.StepDone();
    second_.StepDone();
}

// At the end of a job IdleOnExit calls this from its destructor, so an exception thrown by either
// listener there would end the program.
void JobEventsTee::RunningChanged(bool running) {
    first_.RunningChanged(running);
    second_.RunningChanged(running);
}

void JobEventsTee::PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                               const std::string& address, const std::string& lastAddress) {
    first_.PhotoFailed(number, fileName, reason, address, lastAddress);
    second_.PhotoFailed(number, fileName, reason, address, lastAddress);
}

void JobEventsTee::PhotoSkipped(int number, const std::string& fileName) {
    first_.PhotoSkipped(number, fileName);
    second_.PhotoSkipped(number, fileName);
}

void JobEventsTee::PhotoListed(int number, const std::string& fileName, const std::string& address,
                               const std::string& referer) {
    first_.PhotoListed(number, fileName, address, referer);
    second_.PhotoListed(number, fileName, address, referer);
}

void JobEventsTee::PhotosNotFound(int declared, int found) {
    first_.PhotosNotFound(declared, found);
    second_.PhotosNotFound(declared, found);
}

void JobEventsTee::PhotosPastCeiling(int declared, int taken) {
    first_.PhotosPastCeiling(declared, taken);
    second_.PhotosPastCeiling(declared, taken);
}

void JobEventsTee::PageNotRead(int page, const std::string& status, const std::string& address) {
    first_.PageNotRead(page, status, address);
    second_.PageNotRead(page, status, address);
}

void JobEventsTee::PhotoStored(int number) {
    first_.PhotoStored(number);
    second_.PhotoStored(number);
}

void JobEventsTee::JobFailedAt(const std::string& step) {
    first_.JobFailedAt(step);
    second_.JobFailedAt(step);
}

void JobEventsTee::PhotosDeclared(int declared) {
    first_.PhotosDeclared(declared);
    second_.PhotosDeclared(declared);
}

void JobEventsTee::PhotoFound(const PhotoFacts& facts) {
    first_.PhotoFound(facts);
    second_.PhotoFound(facts);
}

void JobEventsTee::PhotoKnown(int number, const std::string& fileName) {
    first_.PhotoKnown(number, fileName);
    second_.PhotoKnown(number, fileName);
}

void JobEventsTee::PhotoOutsideRange(int number) {
    first_.PhotoOutsideRange(number);
    second_.PhotoOutsideRange(number);
}

} // namespace ag
