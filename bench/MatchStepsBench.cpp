// The ceiling of one pattern scan: the steps that the album patterns take on the largest pages
// a real album gives, against the fixed step budget; the processor time that crafted pages of
// the page limit's size cost under that budget; and how soon a scan ends once a stop is asked.

#include "albumgrab/AlbumPatterns.h"
#include "albumgrab/PatternMatcher.h"
#include "bench/BenchAlbum.h"
#include "common/core/Cp1251.h"
#include "common/core/PageLimit.h"
#include "tools/sample-site/SampleAlbum.h"
#include "tools/sample-site/SitePages.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <time.h>
#include <vector>

namespace {

/// The budget must be at least this many times the steps of the heaviest real page.
constexpr std::uint64_t kRequiredMargin = 20;
/// A crafted page may cost at most this much processor time per scan (about a second is the
/// aim; the machine is shared, so the check leaves room).
constexpr double kCraftedCpuLimit = 2.0;
/// A scan must end within this long of a stop being asked for.
constexpr double kStopLagLimit = 0.5;

struct NamedPattern {
    const char* name;
    std::string_view pattern;
};

const NamedPattern kPatterns[] = {
    {"count", albumgrab::kPhotoCountPattern},
    {"links", albumgrab::kPictureLinkPattern},
    {"titles", albumgrab::kPhotoTitlePattern},
    {"number", albumgrab::kTrailingNumberPattern},
};

struct NamedPage {
    std::string name;
    std::string text;
};

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// A page as the site could well send it for 100 photos: a long head with inline script and
/// style, each photo in a block of several attribute-heavy lines with a long Cyrillic title,
/// and a long pager and footer. About 150 KB, several times the sample site's page.
std::string HeavyRealPage() {
    std::string html = "<html><head><title>Альбом</title>\n";
    for (int i = 0; i < 40; ++i)
        html += "<script>var menu" + std::to_string(i) + " = [" + std::string(900, 'x') +
                "]; function f(a, b) { return a < b; }</script>\n";
    html += "</head><body><div class=\"photoname\">\n\t100 фото</div>\n<table>\n";
    for (int k = 1; k <= 100; ++k) {
        const std::string id = std::to_string(300000 + k);
        html += "<tr><td class=\"picture\"><a href=\"/users/some_user/12345/" + id +
                "/\"><img src=\"/thumb/some_user/12345/" + id +
                ".jpg\" width=\"120\" height=\"90\" alt=\"\" title=\"\" class=\"thumb lazy\" "
                "onmouseover=\"hint(this, " +
                id + ")\"></a></td>\n";
        html += "<td class=\"middle2\">\n  <div class=\"photoname\">\n  <span class=\"n\">" +
                std::to_string(k) + ".</span> <b>Очень длинное название фотографии номер " +
                std::to_string(k) +
                ", снятой летом на даче у бабушки в деревне под Вологдой, вечером</b> "
                "<i>(" +
                std::to_string(k * 7) + " просмотров)</i>\n  </div>\n</td></tr>\n";
    }
    html += "</table>\n<div class=\"pager\">";
    for (int p = 1; p <= 60; ++p)
        html += " <a href=\"?page=" + std::to_string(p) + "\">" + std::to_string(p) + "</a>";
    html += "</div>\n";
    for (int i = 0; i < 20; ++i)
        html += "<p class=\"footer\">" + std::string(1500, 'y') + "</p>\n";
    html += "</body></html>\n";
    return ag::Utf8ToCp1251(html);
}

std::vector<NamedPage> RealPages() {
    std::vector<NamedPage> pages;
    sample::AlbumSettings settings;
    settings.photoBytes = 2000;
    const sample::SampleAlbum standard(settings);
    for (int page = 1; page <= standard.PageCount(); ++page)
        pages.push_back({"sample site, page " + std::to_string(page),
                         sample::pages::AlbumPage(standard, page)});
    settings.photoCount = 100;
    settings.photosPerPage = 100;
    const sample::SampleAlbum hundred(settings);
    pages.push_back({"sample site, 100 photos", sample::pages::AlbumPage(hundred, 1)});
    pages.push_back({"benchmark album, 100 photos", agbench::AlbumPage(100)});
    pages.push_back({"heavy page, 100 photos", HeavyRealPage()});
    return pages;
}

std::string Times(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

/// `unit` repeated up to the page limit, a line feed every `lineBytes` bytes (0: none), and at
/// the very end a line that closes a title and a link: without them the matcher sees at once
/// that no match can end anywhere and spends nothing.
std::string Repeated(const std::string& unit, std::size_t lineBytes) {
    const std::string closing = "\n</b>/\">";
    std::string page;
    page.reserve(ag::kMaxPageBytes);
    std::size_t sinceBreak = 0;
    while (page.size() + unit.size() + 1 + closing.size() <= ag::kMaxPageBytes) {
        page += unit;
        sinceBreak += unit.size();
        if (lineBytes != 0 && sinceBreak >= lineBytes) {
            page += '\n';
            sinceBreak = 0;
        }
    }
    return page + closing;
}

/// Pages of the page limit's size made to cost each pattern as much as it can.
std::vector<NamedPage> CraftedPages() {
    return {
        // Every start retries the whole line for a "</b>" that never comes.
        {"title openings on one line",
         Repeated("<td class=\"middle2\"><div class=\"photoname\"> <b>", 0)},
        {"title openings, 64 KiB lines",
         Repeated("<td class=\"middle2\"><div class=\"photoname\"> <b>", 65536)},
        // A link path that never ends in "/\">": each opening walks its run and back.
        {"unfinished links",
         Repeated("<td class=\"picture\"><a href=\"/users/" + std::string(200, 'a') + "/", 4096)},
        // Many "<b>" on a line, none closed: each one retries the rest of the line.
        {"unclosed bold runs",
         Repeated("<td class=\"middle2\"><div class=\"photoname\"> " + Times("<b>", 2000), 6000)},
        {"short unfinished titles",
         Repeated("<td class=\"middle2\"><div class=\"photoname\"> <b>" + std::string(100, 'x'),
                  150)},
        {"count markers without a count",
         Repeated("<div class=\"photoname\">" + std::string(60, ' '), 4096)},
        {"digit runs", Repeated("x" + std::string(1000, '7') + "y", 0)},
    };
}

bool MeasureRealPages(std::uint64_t& heaviest) {
    std::printf("Steps of the album patterns on real pages (budget %llu per scan):\n",
                static_cast<unsigned long long>(albumgrab::kMatchStepBudget));
    for (const NamedPage& page : RealPages()) {
        std::printf("  %-30s %7zu bytes:", page.name.c_str(), page.text.size());
        for (const NamedPattern& pattern : kPatterns) {
            int count = 0;
            (void)albumgrab::MatchAll(pattern.pattern, page.text, &count);
            const std::uint64_t steps = albumgrab::LastMatchSteps();
            heaviest = std::max(heaviest, steps);
            std::printf(" %s %llu (%d)", pattern.name, static_cast<unsigned long long>(steps),
                        count);
        }
        std::printf("\n");
    }
    const std::uint64_t margin = heaviest == 0 ? 0 : albumgrab::kMatchStepBudget / heaviest;
    std::printf("  heaviest scan %llu steps: the budget is %llu times that (at least %llu "
                "wanted)\n",
                static_cast<unsigned long long>(heaviest), static_cast<unsigned long long>(margin),
                static_cast<unsigned long long>(kRequiredMargin));
    return heaviest > 0 && margin >= kRequiredMargin;
}

bool MeasureCraftedPages() {
    std::printf("Crafted pages of %llu bytes, every pattern (processor time of one scan):\n",
                static_cast<unsigned long long>(ag::kMaxPageBytes));
    bool ok = true;
    double worst = 0;
    for (const NamedPage& page : CraftedPages()) {
        std::printf("  %-32s", page.name.c_str());
        for (const NamedPattern& pattern : kPatterns) {
            const double start = CpuSeconds();
            (void)albumgrab::MatchAll(pattern.pattern, page.text);
            const double spent = CpuSeconds() - start;
            worst = std::max(worst, spent);
            std::printf(" %s %.3f s/%lluk", pattern.name, spent,
                        static_cast<unsigned long long>(albumgrab::LastMatchSteps() / 1000));
        }
        std::printf("\n");
    }
    std::printf("  slowest scan %.3f s (limit %.1f s)\n", worst, kCraftedCpuLimit);
    ok = worst <= kCraftedCpuLimit;
    return ok;
}

std::chrono::steady_clock::time_point g_stopAt;
bool StopDue() {
    return std::chrono::steady_clock::now() >= g_stopAt;
}

/// A scan that would run for the whole budget is asked to stop early; the time from the stop
/// to the scan's end is the lag.
bool MeasureStop() {
    const std::string page = Repeated("<td class=\"middle2\"><div class=\"photoname\"> <b>", 0);
    albumgrab::SetMatchStopCheck(&StopDue);
    const auto start = std::chrono::steady_clock::now();
    g_stopAt = start + std::chrono::milliseconds(20);
    (void)albumgrab::MatchAll(albumgrab::kPhotoTitlePattern, page);
    const double lag = agbench::SecondsSince(g_stopAt);
    albumgrab::SetMatchStopCheck(nullptr);
    std::printf("Stop asked 20 ms into a crafted scan: it ended %.4f s later, after %llu steps "
                "(limit %.1f s)\n",
                lag, static_cast<unsigned long long>(albumgrab::LastMatchSteps()), kStopLagLimit);
    return lag >= 0 && lag <= kStopLagLimit &&
           albumgrab::LastMatchSteps() < albumgrab::kMatchStepBudget;
}

} // namespace

int main() {
    albumgrab::PrepareMatcher();
    std::uint64_t heaviest = 0;
    bool ok = MeasureRealPages(heaviest);
    ok = MeasureCraftedPages() && ok;
    ok = MeasureStop() && ok;
    std::printf(ok ? "match steps: every check passed\n" : "match steps: a check FAILED\n");
    return ok ? 0 : 1;
}
