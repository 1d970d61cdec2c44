#include "albumgrab/PatternMatcher.h"

#include <pcre2.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

namespace albumgrab {

namespace {

/// Number of offset pairs in the match data: groups 0 to 199.
constexpr uint32_t kMatchPairs = 200;

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;

/// A compiled pattern. Machine code runs the same steps, callouts included, two to three times
/// faster than the interpreter, but making it maps PCRE2's JIT compiler (a quarter of a
/// megabyte of code) and executable memory, while the scans of real album pages take a few
/// milliseconds interpreted. So a pattern is interpreted until one call has taken
/// kInterpretedSteps with it, and runs as machine code from then on.
struct Compiled {
    CodePtr code;
    /// True once machine code was asked for (whether or not it could be made).
    bool jitTried = false;
};

/// Steps that one call may take in the interpreter before its pattern gets machine code and
/// the search under way runs again there: over 20 times the heaviest scan of a real album page
/// (see kMatchStepBudget), a few tens of milliseconds.
constexpr std::uint64_t kInterpretedSteps = 1'000'000;

/// At most this many compiled patterns are kept.
constexpr std::size_t kCompiledPatternsKept = 16;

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
    /// The patterns compiled so far, by their text.
    std::unordered_map<std::string, Compiled> compiled;
    std::function<bool()> stopCheck;
    std::uint64_t lastSteps = 0;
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

/// Steps between two looks at the stop check: a few microseconds of matching, so that asking
/// costs nothing measurable and a stop is heard at once.
constexpr std::uint64_t kStepsPerStopCheck = 4096;

/// The step count of one MatchAll call, shared by its searches: the budget holds for the
/// whole call, however many searches its matches take.
struct StepCounter {
    std::uint64_t left = kMatchStepBudget;
    std::uint64_t taken = 0;
    std::uint64_t untilStopCheck = kStepsPerStopCheck;
    /// The program's stop check (MatcherState::stopCheck), which may be empty.
    const std::function<bool()>* stopCheck = nullptr;
    bool stopped = false;
    /// Steps the call may still take in the interpreter; 0 for no limit (machine code, or
    /// none to be had). Once spent, the search under way fails with `toMachineCode` set.
    std::uint64_t interpretedLeft = 0;
    bool toMachineCode = false;

    bool StopRequested() {
        if (!stopped && stopCheck != nullptr && *stopCheck && (*stopCheck)())
            stopped = true;
        return stopped;
    }
};

/// Counts the pattern items tried (one automatic callout each) against the call's budget and
/// asks the stop check every kStepsPerStopCheck steps; the search fails once the budget is
/// spent or a stop is asked for.
int CountStep(pcre2_callout_block*, void* data) {
    auto& counter = *static_cast<StepCounter*>(data);
    if (counter.left == 0)
        return PCRE2_ERROR_CALLOUT;
    if (counter.interpretedLeft > 0 && --counter.interpretedLeft == 0) {
        counter.toMachineCode = true;
        return PCRE2_ERROR_CALLOUT;
    }
    --counter.left;
    ++counter.taken;
    if (--counter.untilStopCheck == 0) {
        counter.untilStopCheck = kStepsPerStopCheck;
        if (counter.StopRequested())
            return PCRE2_ERROR_CALLOUT;
    }
    return 0;
}

/// Owns a match context for the length of one call.
struct MatchContextHolder {
    pcre2_match_context* context = nullptr;
    ~MatchContextHolder() { pcre2_match_context_free(context); }
};

/// The compiled form of a pattern, made on its first use and kept for later calls: the album
/// scan runs the same four patterns on every page.
Compiled* CompiledPattern(std::string_view pattern) {
    MatcherState& state = State();
    const std::string key(pattern);
    if (const auto found = state.compiled.find(key); found != state.compiled.end())
        return &found->second;
    // Only a handful of patterns are ever used; a caller that makes up patterns (a test, the
    // fuzzer) must not grow the cache without end.
    if (state.compiled.size() >= kCompiledPatternsKept)
        state.compiled.clear();

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               PCRE2_AUTO_CALLOUT, &errorCode, &errorOffset, state.compileContext));
    if (!code)
        return nullptr;
    return &state.compiled.emplace(key, Compiled{std::move(code), false}).first->second;
}

/// One search of `compiled` in `rest` (`length` bytes), counted by `steps`. A search that
/// spends the interpreter's steps (StepCounter::interpretedLeft) makes the pattern's machine
/// code and runs again there, its steps counted from where it began.
int Search(Compiled& compiled, PCRE2_SPTR rest, PCRE2_SIZE length, StepCounter& steps,
           pcre2_match_data* matchData, pcre2_match_context* context) {
    const StepCounter before = steps;
    int rc = pcre2_match(compiled.code.get(), rest, length, 0, 0, matchData, context);
    if (steps.toMachineCode) {
        const bool stopped = steps.stopped;
        steps = before;
        steps.stopped = stopped;
        steps.interpretedLeft = 0;
        compiled.jitTried = true;
        // Where machine code cannot be made (no JIT support, no executable memory) the
        // interpreter runs the search again, with no further limit of its own.
        (void)pcre2_jit_compile(compiled.code.get(), PCRE2_JIT_COMPLETE);
        rc = pcre2_match(compiled.code.get(), rest, length, 0, 0, matchData, context);
    }
    // Machine code has a stack of its own, smaller than the interpreter's heap limit: the
    // search runs again in the interpreter, under the same budget, rather than end the scan
    // early.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(compiled.code.get(), rest, length, 0, PCRE2_NO_JIT, matchData, context);
    return rc;
}

} // namespace

void SetMatchStopCheck(std::function<bool()> check) {
    State().stopCheck = std::move(check);
}

std::uint64_t LastMatchSteps() {
    return State().lastSteps;
}

void PrepareMatcher() {
    MatcherState& state = State();
    if (state.prepared)
        return;
    state.prepared = true;

    // The tables take their classification from LC_CTYPE; the rest of the process writes UTF-8
    // text, so the locale in force is given back once the tables exist. Only a Windows-1251
    // locale classifies the pages' letters: a UTF-8 one classifies no byte above 0x7F, which
    // gives PCRE2's own tables, yet loading it maps a third of a megabyte of locale data.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "";
    for (const char* name : {"ru_RU.CP1251", "ru_RU.cp1251"}) {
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
    return MatchFirst(pattern, subject, std::numeric_limits<std::size_t>::max(), count);
}

std::unique_ptr<ag::StringList> MatchFirst(std::string_view pattern, std::string_view subject,
                                           std::size_t most, int* count) {
    MatcherState& state = State();
    pattern = UpToZero(pattern);
    subject = UpToZero(subject);
    state.lastSteps = 0;
    if (count != nullptr)
        *count = 0;
    if (state.matchData == nullptr)
        return nullptr;
    Compiled* const compiled = CompiledPattern(pattern);
    if (compiled == nullptr)
        return nullptr;

    StepCounter steps;
    steps.stopCheck = &state.stopCheck;
    steps.interpretedLeft = compiled->jitTried ? 0 : kInterpretedSteps;
    MatchContextHolder matchContext;
    matchContext.context = pcre2_match_context_create(nullptr);
    if (matchContext.context == nullptr)
        return nullptr;
    pcre2_set_callout(matchContext.context, &CountStep, &steps);

    auto list = std::make_unique<ag::StringList>();
    const auto length = subject.size();
    std::size_t start = 0;
    int matches = 0;
    while (static_cast<std::size_t>(matches) < most && !steps.StopRequested()) {
        // The rest of the subject is a subject of its own: '^' matches at its first byte and
        // a lookbehind cannot see what lies before it.
        const auto rest = reinterpret_cast<PCRE2_SPTR>(subject.data() + start);
        const int rc =
            Search(*compiled, rest, length - start, steps, state.matchData, matchContext.context);
        // rc < 0: no further match, a failed search, the step budget spent or a stop asked
        // for; rc == 0: the groups did not fit.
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
    state.lastSteps = steps.taken;
    if (count != nullptr)
        *count = matches;
    return list;
}

} // namespace albumgrab
