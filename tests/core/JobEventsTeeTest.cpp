/*
 * Sends a series of JobEvents notices through one JobEventsTee and checks that both listeners
 * behind it receive the same series. Log turns each call into one line of text, so a whole run can
 * be compared with a single expected list. The test calls the tee, the tee calls the two logs, and
 * the logs share no state. A new notice needs three additions that agree: an override in Log, a
 * call in the test and an expected line at the same position.
 */
#include "common/core/JobEventsTee.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Writes each notice down as its name and arguments.
class Log : public ag::JobEvents {
public:
    // Kept in the order of the calls, so comparing the list checks the sequence as well as the
    // content.
    std::vector<std::string> lines;

    void JobStarted() override { Put("JobStarted"); }
    void StatusChanged(const std::string& text) override { Put("StatusChanged " + text); }
    // The label is shorter than the method's name; the expected list has to use the same short
    // form.
    void FinalStatusChanged(const std::string& text) override { Put("FinalStatus " + text); }
    void PhaseStarted(int steps) override { Put("PhaseStarted", steps); }
    void StepDone() override { Put("StepDone"); }
    // The flag converts to int, so true is written as 1 and false as 0.
    void RunningChanged(bool running) override { Put("RunningChanged", running); }
    void PhotoFailed(int number, const std::string& fileName, const std::string& reason,
                     const std::string& address, const std::string& lastAddress) override {
        // The number goes last in the line although it is the first argument: PhotoFailed(1,
        // "a.jpg", "r", "u", "l") gives "PhotoFailed a.jpg r u l 1".
        Put("PhotoFailed " + fileName + " " + reason + " " + address + " " + lastAddress, number);
    }
    void PhotoSkipped(int number, const std::string& fileName) override {
        Put("PhotoSkipped " + fileName, number);
    }
    void PhotoListed(int number, const std::string& fileName, const std::string& address,
                     const std::string& referer) override {
        Put("PhotoListed " + fileName + " " + address + " " + referer, number);
    }
    void PhotosNotFound(int declared, int found) override {
        // Both counts are written, the declared one in the text and the found one as the number.
        // For (9, 8) the line ends in "9 8", so a tee that swapped them would be caught.
        Put("PhotosNotFound " + std::to_string(declared), found);
    }
    void PhotosPastCeiling(int declared, int taken) override {
        Put("PhotosPastCeiling " + std::to_string(declared), taken);
    }
    void PageNotRead(int page, const std::string& status, const std::string& address) override {
        Put("PageNotRead " + status + " " + address, page);
    }
    void PhotoStored(int number) override { Put("PhotoStored", number); }
    void JobFailedAt(const std::string& step) override { Put("JobFailedAt " + step); }
    void PhotosDeclared(int declared) override { Put("PhotosDeclared", declared); }
    void PhotoFound(const ag::PhotoFacts& f) override {
        // The fields are copied into the line during the call, so the log keeps no reference to
        // the facts.
        Put("PhotoFound " + f.title + " " + f.fileName + " " + f.address + " " + f.pageAddress,
            f.number);
    }
    void PhotoKnown(int number, const std::string& fileName) override {
        Put("PhotoKnown " + fileName, number);
    }
    void PhotoOutsideRange(int number) override { Put("PhotoOutsideRange", number); }

private:
    // The number is always added, so a notice without one ends in " 0", as in "StepDone 0".
    void Put(const std::string& text, int number = 0) {
        lines.push_back(text + " " + std::to_string(number));
    }
};

// Every notice reaches both listeners, with its arguments, the first listener first.
TEST(JobEventsTee, PassesEveryNoticeToBoth) {
    Log first;
    Log second;
    ag::JobEventsTee tee(first, second);
    // The calls go through the base interface, as a job would make them, and so reach the tee by
    // virtual dispatch.
    ag::JobEvents& events = tee;
    events.JobStarted();
    events.StatusChanged("s");
    events.FinalStatusChanged("f");
    events.PhaseStarted(3);
    events.StepDone();
    events.RunningChanged(true);
    // Arguments of the same type differ within a call, so that two passed on in the wrong order
    // change the line.
    events.PhotoFailed(1, "a.jpg", "r", "u", "l");
    events.PhotoSkipped(2, "b.jpg");
    events.PhotoListed(3, "c.jpg", "u", "p");
    events.PhotosNotFound(9, 8);
    events.PhotosPastCeiling(7, 6);
    events.PageNotRead(4, "404", "u");
    events.PhotoStored(5);
    events.JobFailedAt("step");
    events.PhotosDeclared(25);
    // The braces fill PhotoFacts by position: number, title, file name, address, page address. A
    // change in the order of its fields would have to be followed here.
    events.PhotoFound({6, "t", "f.jpg", "u", "p"});
    events.PhotoKnown(7, "k.jpg");
    events.PhotoOutsideRange(8);
    // Lines stand in the order of the calls above. Whole lists are compared, so a notice that is
    // lost, doubled or moved fails the test just like a wrong argument.
    const std::vector<std::string> expected = {"JobStarted 0",
                                               "StatusChanged s 0",
                                               "FinalStatus f 0",
                                               "PhaseStarted 3",
                                               "StepDone 0",
                                               "RunningChanged 1",
                                               "PhotoFailed a.jpg r u l 1",
                                               "PhotoSkipped b.jpg 2",
                                               "PhotoListed c.jpg u p 3",
                                               "PhotosNotFound 9 8",
                                               "PhotosPastCeiling 7 6",
                                               "PageNotRead 404 u 4",
                                               "PhotoStored 5",
                                               "JobFailedAt step 0",
                                               "PhotosDeclared 25",
                                               "PhotoFound t f.jpg u p 6",
                                               "PhotoKnown k.jpg 7",
                                               "PhotoOutsideRange 8"};
    EXPECT_EQ(first.lines, expected);
    EXPECT_EQ(second.lines, expected);
}

} // namespace
