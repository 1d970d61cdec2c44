#pragma once

#include "common/cli/CommandLineOptions.h"

#include <array>
#include <vector>

namespace ag::cli {

/// One option of the command line, as getopt_long takes it and as the help lists it.
struct OptionRow {
    char shortName; ///< 0 when it has none
    const char* longName;
    const char* valueName; ///< nullptr for an option that takes no value
    const char* help;      ///< English, marked for the catalog and translated where it is shown
    int id; ///< getopt_long's value for it: the short name, or a number above any character
    /// The ProgramInfo flag that a program sets to take the option; nullptr: every program
    /// takes it. Every option is the command line's alone; the window takes none.
    bool ProgramInfo::*takenWhen = nullptr;
    /// The figures that fill the "%lld"s of `help`, in order: the ceilings it states, from
    /// common/core/Limits.h.
    std::array<long long, 3> figures{};
    /// Whether the option may stand in a config file (ConfigArguments). An option that
    /// takes no value and may stand there has a "--no-" form too (HasNoForm).
    bool inConfig = true;
};

/// getopt_long's value of the "--no-" form of the option whose value is `id`.
constexpr int NoFormId(int id) {
    return id + 0x10000;
}

/// Whether `option` has a "--no-" form ("--no-quiet"), which undoes it where it stands: an
/// option that takes no value and may stand in a config file.
inline bool HasNoForm(const OptionRow& option) {
    return option.valueName == nullptr && option.inConfig;
}

/// getopt_long's values of the options that have no short name.
enum : int {
    kSkipExisting = 256,
    kSiteBase,
    kProxy,
    kRetries,
    kCookies,
    kWait,
    kLimitRate,
    kTimeout,
    kConnectTimeout,
    kConfig,
    kNoConfig,
    kWriteInfoJson,
    kRange,
    kErrorFile,
    kDownloadArchive
};

/// The rows that the usage lines name one by one.
extern const OptionRow kJobs;
extern const OptionRow kSiteBaseOption;
extern const OptionRow kProxyOption;
extern const OptionRow kRetriesOption;
extern const OptionRow kInputFile;

/// The options `program` has, in the order the help lists them.
std::vector<OptionRow> OptionsOf(const ProgramInfo& program);

} // namespace ag::cli
