// ag-code-facts options PROGRAM | exit-statuses | limits
//
// Prints what the code says of the facts that the README, the help and the man pages state, one
// line each, for the tests that compare those documents with the code:
//   options PROGRAM  every option of the option table that PROGRAM (albumgrab or
//                    albumgrab-legacy) takes: its short name, if any, and its long name
//                    ("-j --jobs", "--site-base");
//   exit-statuses    every exit status of the command lines ("130");
//   limits           every ceiling that no site can move, as common/core/Limits.h holds it:
//                    a name, a tab, the figure, a tab and its unit (B for bytes, s for
//                    seconds, nothing for a count): "photo-bytes	268435456	B". A figure
//                    below a second is cut to whole seconds.
// Exit status: 0 printed, 2 usage.

#include "albumgrab-legacy/cli/CommandLine.h"
#include "albumgrab/cli/CommandLine.h"
#include "common/cli/CommandLineOptions.h"
#include "common/cli/ExitStatus.h"
#include "common/core/Limits.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

/// Whether `status` is one of ExitStatus. The switch has no default, so that a status added to
/// ExitStatus and left out here stops the build.
bool IsExitStatus(ag::cli::ExitStatus status) {
    switch (status) {
    case ag::cli::kExitDone:
    case ag::cli::kExitFailure:
    case ag::cli::kExitUsage:
    case ag::cli::kExitEmptyAlbum:
    case ag::cli::kExitSomeFailed:
    case ag::cli::kExitInterrupted:
    case ag::cli::kExitHangUp:
    case ag::cli::kExitTerminated:
        return true;
    }
    return false;
}

void PrintOptions(const ag::cli::ProgramInfo& program) {
    for (const ag::cli::OptionName& option : ag::cli::OptionNames(program)) {
        if (option.shortName != 0)
            std::printf("-%c ", option.shortName);
        std::printf("--%s\n", option.longName.c_str());
    }
}

void PrintExitStatuses() {
    // Exit statuses are 0 to 255.
    for (int value = 0; value <= 255; ++value)
        if (IsExitStatus(static_cast<ag::cli::ExitStatus>(value)))
            std::printf("%d\n", value);
}

/// A line of the limits: `name`, the figure and its unit.
void Limit(const char* name, std::uint64_t figure, const char* unit = "") {
    std::printf("%s\t%llu\t%s\n", name, static_cast<unsigned long long>(figure), unit);
}

/// A line of the limits: `name` and `time` in whole seconds.
void TimeLimit(const char* name, std::chrono::milliseconds time) {
    Limit(
        name,
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(time).count()),
        "s");
}

/// Every ceiling of the code that the documents state; each has a row in
/// tests/packaging/limits-agree that says where.
void PrintLimits() {
    namespace limits = ag::limits;
    Limit("album-photos", limits::kAlbumPhotos);
    Limit("photo-bytes", limits::kPhotoBytes, "B");
    Limit("page-bytes", limits::kPageBytes, "B");
    // The page files held at once at the widest -j.
    Limit("page-files", limits::kPageBytes * limits::kWidth, "B");
    Limit("width", limits::kWidth);
    TimeLimit("connect-time", limits::kConnect);
    TimeLimit("stall-time", limits::kStall);
    Limit("low-speed-bytes", limits::kLowSpeedBytes, "B");
    TimeLimit("low-speed-window", limits::kLowSpeedWindow);
    TimeLimit("retry-total", limits::kRetryTotal);
    Limit("header-line-bytes", CURL_MAX_HTTP_HEADER, "B");
    Limit("list-line-bytes", limits::kListLineBytes, "B");
    Limit("cookie-line-bytes", limits::kCookieLineBytes, "B");
    Limit("config-line-bytes", limits::kConfigLineBytes, "B");
    Limit("site-cookies-per-domain", limits::kSiteCookiesPerDomain);
    Limit("site-cookies", limits::kSiteCookies);
    Limit("cookie-line-of-a-request-bytes", limits::kCookieLineOfARequestBytes, "B");
    TimeLimit("archive-wait", limits::kArchiveWait);
}

int Usage() {
    std::fputs("usage: ag-code-facts options albumgrab|albumgrab-legacy | exit-statuses | limits\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (what == "options" && argc == 3) {
        const std::string_view name = argv[2];
        for (const ag::cli::ProgramInfo& program :
             {ag::cli::CommandLineInfo(albumgrab::Description()),
              ag::cli::CommandLineInfo(legacy::Description())})
            if (program.name == name) {
                PrintOptions(program);
                return 0;
            }
        return Usage();
    }
    if (what == "exit-statuses" && argc == 2) {
        PrintExitStatuses();
        return 0;
    }
    if (what == "limits" && argc == 2) {
        PrintLimits();
        return 0;
    }
    return Usage();
}
