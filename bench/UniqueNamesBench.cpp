// Naming speed: the hashed, memoised naming of UniqueNames against a plain linear search that
// compares every candidate with every name taken, on albums of equal and of empty titles.

#include "albumgrab/PatternMatcher.h"
#include "albumgrab/UniqueNames.h"
#include "bench/BenchAlbum.h"
#include "common/core/FileNameRules.h"
#include "tests/support/LinearNames.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <time.h>
#include <vector>

namespace {

std::vector<std::string> HashedNames(const std::vector<std::string>& titles) {
    albumgrab::UniqueNames names;
    std::vector<std::string> result;
    result.reserve(titles.size());
    for (const std::string& title : titles)
        result.push_back(names.AddTitle(title));
    return result;
}

/// The reference: a list searched from its start for every candidate, the counter going up
/// by one while the candidate is taken.
std::vector<std::string> LinearNames(const std::vector<std::string>& titles) {
    std::vector<std::string> bareNames;
    bareNames.reserve(titles.size());
    for (const std::string& title : titles)
        bareNames.push_back(ag::TitleToFileName(title));
    return agtest::LinearNames(bareNames, &albumgrab::RenumberingOf);
}

/// Wall and processor time of one naming run, in seconds.
struct Times {
    double wall = 0;
    double cpu = 0;
};

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Naming>
Times Timed(Naming naming, const std::vector<std::string>& titles,
            std::vector<std::string>& names) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    names = naming(titles);
    return {agbench::SecondsSince(start), CpuSeconds() - cpuStart};
}

/// Times both methods on one kind of title; false when they disagree or the hashed method
/// needs more than half a second of processor time for the large album.
bool Compare(const char* kind, const std::string& title) {
    constexpr int kLarge = 100000;
    constexpr int kSmall = 2000;
    std::vector<std::string> largeNames;
    std::vector<std::string> hashedSmall;
    std::vector<std::string> linearSmall;
    const Times large = Timed(HashedNames, std::vector<std::string>(kLarge, title), largeNames);
    const Times hashed = Timed(HashedNames, std::vector<std::string>(kSmall, title), hashedSmall);
    const Times linear = Timed(LinearNames, std::vector<std::string>(kSmall, title), linearSmall);

    const bool same = hashedSmall == linearSmall &&
                      std::equal(hashedSmall.begin(), hashedSmall.end(), largeNames.begin());
    const bool fast = large.cpu < 0.5;
    std::printf("%s titles:\n", kind);
    std::printf("  hashed %6d titles: %9.1f ms wall, %9.1f ms cpu   (last name \"%s\")\n", kLarge,
                large.wall * 1e3, large.cpu * 1e3, largeNames.back().c_str());
    std::printf("  hashed %6d titles: %9.1f ms wall, %9.1f ms cpu\n", kSmall, hashed.wall * 1e3,
                hashed.cpu * 1e3);
    std::printf("  linear %6d titles: %9.1f ms wall, %9.1f ms cpu\n", kSmall, linear.wall * 1e3,
                linear.cpu * 1e3);
    std::printf("  ratio linear/hashed, %d titles each: %.0fx (cpu)\n", kSmall,
                linear.cpu / hashed.cpu);
    std::printf("  ratio linear %d / hashed %d titles: %.1fx (cpu)\n", kSmall, kLarge,
                linear.cpu / large.cpu);
    std::printf("  same names as the linear search: %s; hashed %d under 0.5 s cpu: %s\n",
                same ? "yes" : "NO", kLarge, fast ? "yes" : "NO");
    return same && fast;
}

} // namespace

int main() {
    albumgrab::PrepareMatcher();
    // Loads the code-page converter and the matcher once, outside the timed runs.
    std::vector<std::string> warmUp;
    (void)Timed(HashedNames, {"Sea", "Sea", "IMG_0001", "IMG_0001"}, warmUp);
    std::printf("== Unique names ==\n");
    bool ok = Compare("Equal (\"Sea\")", "Sea");
    ok = Compare("Empty", "") && ok;
    ok = Compare("Numbered (\"IMG_0001\")", "IMG_0001") && ok;
    return ok ? 0 : 1;
}
