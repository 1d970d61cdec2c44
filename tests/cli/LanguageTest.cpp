// Both command lines speak the language that the locale of their environment chooses, as wget
// does: Russian under ru_RU.UTF-8, English in the C locale, with the messages of the system
// (strerror) in the same language. Their catalogs are found in the build tree as they are in an
// installed one. Texts that are Russian in every locale stay Russian.
//
// One row is one scene under one environment; both programs run it.

#include "tests/cli/EndToEnd.h"
#include "tests/cli/ProgramRun.h"
#include "tests/support/CaseName.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <functional>
#include <locale.h>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using clitest::kAlbumgrab;
using clitest::kLegacy;
using clitest::Program;

/// An album address of the program's layout; no request is made to it.
std::string AlbumOf(const Program& program) {
    return program.currentLayout ? "http://127.0.0.1:9/users/vasya/1/"
                                 : "http://127.0.0.1:9/album.php?id=1";
}

constexpr const char* kRussian = "ru_RU.UTF-8";

/// Whether `text` holds a Cyrillic letter (U+0400 to U+04FF: a UTF-8 lead byte 0xD0 to 0xD3).
bool HasCyrillic(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xD0 && byte <= 0xD3)
            return true;
    }
    return false;
}

/// The Latin words of `text` that are not names: what is left once quoted words, addresses
/// and paths, options, names in capitals (variables, signals, URL, N), the proxy variables and the
/// few names that every language keeps are taken out. Empty for a text that reads in Russian.
std::vector<std::string> EnglishWords(std::string text) {
    static const std::vector<std::regex> names = {
        std::regex(R"(\balbumgrab(-legacy)?\b|\bCtrl-C\b|\bRetry-After\b|\bcurl\b|)"
                   R"(\bhttps?\b|\bdumb\b|\b5xx\b|\bid=)"),
        std::regex("«.*?»|<<.*?>>"),                               // what the user typed
        std::regex(R"([^\s"]*/[^\s"]*)"),                          // addresses and paths
        std::regex(R"((^|[^A-Za-z0-9])--?[A-Za-z][A-Za-z0-9-]*)"), // options
        std::regex(R"(\b[A-Z][A-Z0-9_]*\b)"), // ALBUMGRAB_SITE_BASE, SIGTERM, N
        std::regex(R"(\b[a-z]+_proxy\b)"),
    };
    for (const std::regex& name : names)
        text = std::regex_replace(text, name, " ");
    std::vector<std::string> words;
    const std::regex word("[A-Za-z]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

/// The lines of `text` wider than 79 characters (UTF-8 counted by code point): a terminal of
/// 80 columns shows each line of the help whole, its last column free.
std::vector<std::string> WideLines(const std::string& text) {
    std::vector<std::string> wide;
    for (const std::string& line : clitest::Lines(text)) {
        const auto characters = std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        if (characters > 79)
            wide.push_back(line);
    }
    return wide;
}

/// strerror's text for `error` under the locale `name`, as the C library gives it.
std::string SystemMessage(int error, const char* name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return "(no locale " + std::string(name) + ")";
    std::string text = strerror_l(error, locale);
    freelocale(locale);
    return text;
}

/// The language a row's output must be in.
enum class Language { Russian, English };

/// What a program prints where a row looks; `folder` is the row's folder argument.
using ExpectedLines = std::function<std::string(const Program& program, const std::string& folder)>;

struct LanguageCase {
    const char* name;
    /// The locale variables of the environment; every other one is unset.
    std::vector<std::pair<const char*, const char*>> locale;
    enum class Scene { Help, UnknownOption, FolderNameTooLong, NoDisplay } scene;
    Language language;
    int exitCode;
    /// What the output must be as a whole; else what it must start with.
    ExpectedLines whole;
    ExpectedLines start;
    /// The codeset (as iconv names it) that the output is written in, when it is not UTF-8.
    const char* codeset = nullptr;
};

using agtest::PrintTo;

using Scene = LanguageCase::Scene;

/// The environment of a row: headless, its locale variables and nothing else of the locale.
QProcessEnvironment RowEnvironment(const LanguageCase& c) {
    QProcessEnvironment environment = clitest::HeadlessEnvironment("");
    for (const char* name :
         {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "QT_QPA_PLATFORM"})
        environment.remove(name);
    for (const auto& [name, value] : c.locale)
        environment.insert(name, value);
    return environment;
}

class Languages : public testing::TestWithParam<LanguageCase> {};

TEST_P(Languages, BothProgramsSpeakTheLocalesLanguage) {
    const LanguageCase& c = GetParam();
    // The Russian rows need the locale that scripts/setup generates: without it every program
    // would speak English and the row would prove nothing.
    const locale_t russian = newlocale(LC_ALL_MASK, kRussian, static_cast<locale_t>(nullptr));
    ASSERT_NE(russian, static_cast<locale_t>(nullptr))
        << "the " << kRussian << " locale is missing: scripts/setup generates it";
    freelocale(russian);

    for (const auto& [name, value] : c.locale)
        if (c.codeset != nullptr && !clitest::LocaleInstalled(value))
            GTEST_SKIP() << "the " << value << " locale is missing: scripts/setup generates it";

    for (const Program& program : {kAlbumgrab, kLegacy}) {
        SCOPED_TRACE(program.name);
        if (program.exe.empty())
            continue; // not part of this build
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        // A name longer than any file system takes: the folder cannot be made, and the reason
        // is the system's own.
        const std::string folder = scratch.filePath(QString(300, QLatin1Char('n'))).toStdString();

        QStringList arguments;
        switch (c.scene) {
        case Scene::Help:
            arguments = {"--help"};
            break;
        case Scene::UnknownOption:
            arguments = {"--bogus", QString::fromStdString(AlbumOf(program)), "photos"};
            break;
        case Scene::FolderNameTooLong:
            arguments = {QString::fromStdString(AlbumOf(program)), QString::fromStdString(folder)};
            break;
        case Scene::NoDisplay:
            break;
        }
        const auto result = clitest::Run(program.exe, arguments, RowEnvironment(c));
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const std::string& written = c.scene == Scene::Help ? result.out : result.err;
        EXPECT_EQ(c.scene == Scene::Help ? result.err : result.out, "");
        const std::optional<std::string> decoded =
            c.codeset != nullptr ? clitest::DecodedFrom(written, c.codeset) : written;
        ASSERT_TRUE(decoded) << written;
        const std::string& said = *decoded;

        if (c.whole)
            EXPECT_EQ(said, c.whole(program, folder));
        else
            EXPECT_TRUE(said.starts_with(c.start(program, folder))) << said;
        if (c.scene == Scene::Help) {
            EXPECT_EQ(WideLines(said), std::vector<std::string>{}) << said;
        }
        // The texts that are Russian in every locale are no part of what is checked here.
        if (c.scene == Scene::FolderNameTooLong)
            continue;
        if (c.language == Language::Russian) {
            EXPECT_TRUE(HasCyrillic(said)) << said;
            EXPECT_EQ(EnglishWords(said), std::vector<std::string>{}) << said;
            for (const char* argument : {"ALBUM_ADDRESS", "FOLDER"})
                EXPECT_EQ(said.find(argument), std::string::npos) << said;
            // Nor does a name of an option's value stay English.
            EXPECT_FALSE(std::regex_search(said, std::regex(R"(\b(N|URL|FILE|SECONDS|RATE)\b)")))
                << said;
        } else {
            EXPECT_FALSE(HasCyrillic(said)) << said;
        }
    }
}

/// The Russian usage error, the typed option between `open` and `close` (a codeset without
/// guillemets writes them "<<" and ">>").
ExpectedLines RussianUnknownOption(const char* open = "«", const char* close = "»") {
    return [open, close](const Program& program, const std::string&) {
        return program.name + ": нераспознанный параметр " + open + "--bogus" + close +
               "\nПодробнее: " + program.name + " --help\n";
    };
}

std::string EnglishUnknownOption(const Program& program, const std::string&) {
    return program.name + ": unrecognized option '--bogus'\nTry '" + program.name +
           " --help' for more information.\n";
}

/// The status before the folder is made and the folder message are Russian in every locale
/// (the folder named as the job names it, with its "/"); the reason is the system's, in the
/// locale's language. A Russian reason without Cyrillic would mean that the C library's Russian
/// messages are missing, and the row would prove nothing.
ExpectedLines FolderLine(const char* locale, const char* codeset = nullptr) {
    return [locale, codeset](const Program&, const std::string& folder) {
        const std::string system = SystemMessage(ENAMETOOLONG, locale);
        const std::string reason =
            codeset != nullptr ? clitest::DecodedFrom(system, codeset).value_or(system) : system;
        EXPECT_EQ(HasCyrillic(reason), std::string(locale).starts_with("ru_RU")) << reason;
        return std::string("Получение информации об альбоме...\n") +
               "Не удалось создать папку для фотографий " + folder + "/: " + reason + "\n";
    };
}

/// The usage lines: one that does not fit goes on under the word after the program's name.
std::string RussianHelpStart(const Program& program, const std::string&) {
    const std::string indent(15, ' ');
    const std::string usage =
        program.currentLayout
            ? "Использование: albumgrab [-q] [-g] [-v] [--skip-existing] [-j ЧИСЛО]\n"
              "                         [--site-base АДРЕС] [--proxy АДРЕС] [--retries ЧИСЛО]\n"
              "                         АДРЕС_АЛЬБОМА ПАПКА\n"
            : "Использование: albumgrab-legacy [-q] [-g] [-v] [--skip-existing] [-j ЧИСЛО]\n"
              "                                [--site-base АДРЕС] [--proxy АДРЕС]\n"
              "                                [--retries ЧИСЛО] АДРЕС_АЛЬБОМА ПАПКА\n";
    return usage + indent + program.name + " [параметры] -i ФАЙЛ ПАПКА\n" + indent + program.name +
           " -h | --help | -V | --version\n";
}

std::string EnglishHelpStart(const Program& program, const std::string&) {
    const std::string indent(7, ' ');
    const std::string usage =
        program.currentLayout
            ? "Usage: albumgrab [-q] [-g] [-v] [--skip-existing] [-j N] [--site-base URL]\n"
              "                 [--proxy URL] [--retries N] ALBUM_ADDRESS FOLDER\n"
            : "Usage: albumgrab-legacy [-q] [-g] [-v] [--skip-existing] [-j N]\n"
              "                        [--site-base URL] [--proxy URL] [--retries N]\n"
              "                        ALBUM_ADDRESS FOLDER\n";
    return usage + indent + program.name + " [options] -i FILE FOLDER\n" + indent + program.name +
           " -h | --help | -V | --version\n";
}

std::string RussianNoDisplay(const Program& program, const std::string&) {
    return program.name +
           ": дисплей не найден (не задана ни DISPLAY, ни WAYLAND_DISPLAY), и окно не может "
           "открыться; командной строке дисплей не нужен: " +
           program.name + " --help\n";
}

std::string EnglishNoDisplay(const Program& program, const std::string&) {
    return program.name +
           ": no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window "
           "cannot open; the command line needs none: " +
           program.name + " --help\n";
}

using Variables = std::vector<std::pair<const char*, const char*>>;
const Variables kLangRussian{{"LANG", kRussian}};
const Variables kLangC{{"LANG", "C"}};
const Variables kLangKoi8r{{"LANG", "ru_RU.KOI8-R"}};
const Variables kLangCp1251{{"LANG", "ru_RU.CP1251"}};

INSTANTIATE_TEST_SUITE_P(
    Rows, Languages,
    testing::Values(
        LanguageCase{
            "HelpRussian", kLangRussian, Scene::Help, Language::Russian, 0, {}, RussianHelpStart},
        LanguageCase{
            "HelpEnglish", kLangC, Scene::Help, Language::English, 0, {}, EnglishHelpStart},
        LanguageCase{
            "HelpWithNoLocale", {}, Scene::Help, Language::English, 0, {}, EnglishHelpStart},
        LanguageCase{"UnknownOptionRussian",
                     kLangRussian,
                     Scene::UnknownOption,
                     Language::Russian,
                     2,
                     RussianUnknownOption(),
                     {}},
        LanguageCase{"UnknownOptionEnglish",
                     kLangC,
                     Scene::UnknownOption,
                     Language::English,
                     2,
                     EnglishUnknownOption,
                     {}},
        // The variables decide as gettext reads them: LC_ALL over LC_MESSAGES over LANG, and
        // LANGUAGE's list of languages over all three, except in the C locale.
        LanguageCase{"LcAllOverLang",
                     {{"LANG", kRussian}, {"LC_ALL", "C"}},
                     Scene::UnknownOption,
                     Language::English,
                     2,
                     EnglishUnknownOption,
                     {}},
        LanguageCase{"LcMessagesOverLang",
                     {{"LANG", "C"}, {"LC_MESSAGES", kRussian}},
                     Scene::UnknownOption,
                     Language::Russian,
                     2,
                     RussianUnknownOption(),
                     {}},
        LanguageCase{"LanguageOverLang",
                     {{"LANG", kRussian}, {"LANGUAGE", "en"}},
                     Scene::UnknownOption,
                     Language::English,
                     2,
                     EnglishUnknownOption,
                     {}},
        LanguageCase{"LanguageIgnoredInC",
                     {{"LANG", "C"}, {"LANGUAGE", "ru"}},
                     Scene::UnknownOption,
                     Language::English,
                     2,
                     EnglishUnknownOption,
                     {}},
        LanguageCase{"FolderRussian",
                     kLangRussian,
                     Scene::FolderNameTooLong,
                     Language::Russian,
                     1,
                     FolderLine(kRussian),
                     {}},
        LanguageCase{"FolderEnglish",
                     kLangC,
                     Scene::FolderNameTooLong,
                     Language::English,
                     1,
                     FolderLine("C"),
                     {}},
        LanguageCase{"NoDisplayRussian",
                     kLangRussian,
                     Scene::NoDisplay,
                     Language::Russian,
                     1,
                     RussianNoDisplay,
                     {}},
        LanguageCase{"NoDisplayEnglish",
                     kLangC,
                     Scene::NoDisplay,
                     Language::English,
                     1,
                     EnglishNoDisplay,
                     {}},
        // Under a codeset that is not UTF-8 every text comes in that codeset, the system's own
        // included; what the codeset lacks is transliterated.
        LanguageCase{"HelpKoi8r",
                     kLangKoi8r,
                     Scene::Help,
                     Language::Russian,
                     0,
                     {},
                     RussianHelpStart,
                     "KOI8-R"},
        LanguageCase{"UnknownOptionKoi8r",
                     kLangKoi8r,
                     Scene::UnknownOption,
                     Language::Russian,
                     2,
                     RussianUnknownOption("<<", ">>"),
                     {},
                     "KOI8-R"},
        LanguageCase{"UnknownOptionCp1251",
                     kLangCp1251,
                     Scene::UnknownOption,
                     Language::Russian,
                     2,
                     RussianUnknownOption(),
                     {},
                     "CP1251"},
        LanguageCase{"FolderKoi8r",
                     kLangKoi8r,
                     Scene::FolderNameTooLong,
                     Language::Russian,
                     1,
                     FolderLine("ru_RU.KOI8-R", "KOI8-R"),
                     {},
                     "KOI8-R"},
        LanguageCase{"FolderCp1251",
                     kLangCp1251,
                     Scene::FolderNameTooLong,
                     Language::Russian,
                     1,
                     FolderLine("ru_RU.CP1251", "CP1251"),
                     {},
                     "CP1251"},
        LanguageCase{"NoDisplayKoi8r",
                     kLangKoi8r,
                     Scene::NoDisplay,
                     Language::Russian,
                     1,
                     RussianNoDisplay,
                     {},
                     "KOI8-R"}),
    agtest::CaseName<LanguageCase>);

} // namespace
