#include "PatternMatcher.h"

#include <pcre2.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

namespace albumgrab {

namespace {

/// Number of offset pairs in the match data: groups 0 to 199.
constexpr uint32_t kMatchPairs = 200;

/// The program-wide matcher state. Made once by PrepareMatcher and never released: the
/// tables and the match data serve every call until the process ends.
struct MatcherState {
    bool prepared = false;
    /// Character tables of the Russian locale, or null when they could not be built.
    const uint8_t* tables = nullptr;
    /// Carries `tables`; null when there are none, so that compiling uses the built-in ones.
    pcre2_compile_context* compileContext = nullptr;
    /// Shared by every search; null until prepared.
    pcre2_match_data* matchData = nullptr;
};

MatcherState& State() {
    static MatcherState state;
    return state;
}

/// The text up to, not including, its first zero byte.
std::string_view UpToZero(std::string_view text) {
    const auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

/// Steps that one MatchAll call may take: kBaseSteps plus kStepsPerByte for every byte of the
/// subject. Well-formed album pages take a small fraction of it; a crafted page that makes a
/// pattern retry long lines from thousands of starting points would otherwise hold the program
/// for minutes.
constexpr std::uint64_t kBaseSteps = 50'000'000;
constexpr std::uint64_t kStepsPerByte = 100;

/// Counts the pattern items tried (one automatic callout each) against the call's budget; the
/// search fails once the budget is spent.
int CountStep(pcre2_callout_block*, void* data) {
    auto& left = *static_cast<std::uint64_t*>(data);
    if (left == 0)
        return PCRE2_ERROR_CALLOUT;
    --left;
    return 0;
}

/// Owns a match context for the length of one call.
struct MatchContextHolder {
    pcre2_match_context* context = nullptr;
    ~MatchContextHolder() { pcre2_match_context_free(context); }
};

/// Owns a compiled pattern for the length of one call.
struct CodeHolder {
    pcre2_code* code = nullptr;
    ~CodeHolder() { pcre2_code_free(code); }
};

} // namespace

void PrepareMatcher() {
    MatcherState& state = State();
    if (state.prepared)
        return;
    state.prepared = true;

    // The tables take their classification from LC_CTYPE; the rest of the process writes UTF-8
    // text, so the locale in force is given back once the tables exist.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "";
    for (const char* name :
         {"ru_RU.CP1251", "ru_RU.cp1251", "ru_RU.UTF-8", "ru_RU.utf8", "ru_RU"}) {
        if (std::setlocale(LC_CTYPE, name) != nullptr)
            break;
    }

    state.tables = pcre2_maketables(nullptr);
    if (state.tables != nullptr) {
        state.compileContext = pcre2_compile_context_create(nullptr);
        if (state.compileContext != nullptr)
            pcre2_set_character_tables(state.compileContext, state.tables);
    }
    state.matchData = pcre2_match_data_create(kMatchPairs, nullptr);

    if (!previous.empty())
        std::setlocale(LC_CTYPE, previous.c_str());
}

std::unique_ptr<ag::StringList> MatchAll(std::string_view pattern, std::string_view subject,
                                         int* count) {
    const MatcherState& state = State();
    pattern = UpToZero(pattern);
    subject = UpToZero(subject);

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    CodeHolder compiled;
    compiled.code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_AUTO_CALLOUT, &errorCode, &errorOffset, state.compileContext);
    if (count != nullptr)
        *count = 0;
    if (compiled.code == nullptr || state.matchData == nullptr)
        return nullptr;

    std::uint64_t stepsLeft = kBaseSteps + kStepsPerByte * subject.size();
    MatchContextHolder matchContext;
    matchContext.context = pcre2_match_context_create(nullptr);
    if (matchContext.context == nullptr)
        return nullptr;
    pcre2_set_callout(matchContext.context, &CountStep, &stepsLeft);

    auto list = std::make_unique<ag::StringList>();
    const auto length = subject.size();
    std::size_t start = 0;
    int matches = 0;
    for (;;) {
        // The rest of the subject is a subject of its own: '^' matches at its first byte and
        // a lookbehind cannot see what lies before it.
        const int rc =
            pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(subject.data() + start),
                        length - start, 0, 0, state.matchData, matchContext.context);
        // rc < 0: no further match, a failed search or the step budget spent; rc == 0: the
        // groups did not fit.
        if (rc <= 0)
            break;
        const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(state.matchData);
        // An empty match would not move the scan on, so it ends it and is not taken.
        if (offsets[1] <= offsets[0])
            break;
        for (int g = 0; g < rc; ++g) {
            const PCRE2_SIZE from = offsets[2 * g];
            const PCRE2_SIZE to = offsets[2 * g + 1];
            if (from == PCRE2_UNSET || to == PCRE2_UNSET || to < from)
                list->Add(std::string());
            else
                list->Add(std::string(subject.substr(start + from, to - from)));
        }
        start += offsets[1];
        ++matches;
    }
    if (count != nullptr)
        *count = matches;
    return list;
}

} // namespace albumgrab
