#include "tests/cli/EndToEnd.h"

#include "common/core/CharsetConverter.h"
#include "tests/support/FolderListing.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"
#include "tools/sample-site/SiteAddresses.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <locale.h>
#include <thread>
#include <utility>

namespace clitest {

namespace {

/// The file name each photo of the default album gets, without ".jpg".
const std::vector<std::string> kNames = {
    "Закат над морем",
    "Sea",
    "Sea1",
    "Sea2",
    "Sea 5",
    "Sea6",
    "2006",
    "2007",
    "Закат",
    "закат1",
    "Лес_поле",
    "Кот Васька",
    "Ёлка",
    "sea3",
    "Москва_ Кремль",
    "Утро",
    "Утро1",
    "Прогулка",
    "Дом 1",
    "Дом2",
    "Мост",
    "Река",
    "Озеро",
    "Горы",
    "Закат2",
};

} // namespace

std::string NameOf(const Program& program) {
    std::string name = program.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string AlbumAddress(const Program& program, const std::string& base, int album) {
    return program.currentLayout ? sample::AlbumAddress(base, album)
                                 : sample::LegacyAlbumAddress(base, album);
}

const sample::SampleAlbum& DefaultAlbum() {
    // Built on the first call and kept until the program ends, so references into it stay valid
    // between calls.
    static const sample::SampleAlbum album{sample::AlbumSettings{}};
    return album;
}

// `number` must be 1 to 25, as the list is indexed without a check; 2 gives "Sea.jpg".
std::string PhotoFileName(int number) {
    return kNames[static_cast<std::size_t>(number - 1)] + ".jpg";
}

std::string PhotoAddressOf(const Program& program, const std::string& base, int number) {
    const sample::Photo& photo = DefaultAlbum().At(number - 1);
    return program.currentLayout ? sample::PhotoAddress(base, photo)
                                 : sample::LegacyPhotoAddress(base, photo);
}

// Names count from 1 and indexes from 0: for 2 photos, "Закат над морем.jpg" maps to 0 and
// "Sea.jpg" to 1. Zero photos give an empty map.
std::map<std::string, int> ExpectedFiles(int photos) {
    std::map<std::string, int> files;
    for (int i = 0; i < photos; ++i)
        files[PhotoFileName(i + 1)] = i;
    return files;
}

std::string Replaced(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values)
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

void ExpectAlbumIn(const std::string& folder, const sample::AlbumSettings& settings) {
    const sample::SampleAlbum album(settings);
    std::vector<std::string> names;
    for (int i = 0; i < album.PhotoCount(); ++i)
        names.push_back(PhotoFileName(i + 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(agtest::FileNames(folder), names) << folder;
    for (int i = 0; i < album.PhotoCount(); ++i)
        EXPECT_TRUE(agtest::ReadFile(folder + "/" + PhotoFileName(i + 1)) == album.At(i).jpeg)
            << folder << ": " << PhotoFileName(i + 1) << " is not photo " << i + 1;
}

void ExpectFolderHolds(const std::string& folder, const std::map<std::string, int>& expected,
                       const std::vector<std::string>& others) {
    std::vector<std::string> names = others;
    for (const auto& [name, index] : expected)
        names.push_back(name);
    // The lists are compared element by element, so the expected names need a fixed order too. A
    // surplus file fails the comparison as much as an absent one.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(agtest::FileNames(folder), names);
    for (const auto& [name, index] : expected) {
        const std::string bytes = agtest::ReadFile(folder + "/" + name);
        // Comparing inside EXPECT_TRUE keeps the JPEG bytes out of the failure message, which
        // gives the name and size instead.
        EXPECT_TRUE(bytes == DefaultAlbum().At(index).jpeg)
            << name << " does not hold photo " << index + 1 << " (" << bytes.size() << " bytes)";
    }
}

std::vector<std::string> Lines(const std::string& text) {
    return agtest::LinesOf(text);
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool LocaleInstalled(const char* name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return false;
    freelocale(locale);
    return true;
}

std::optional<std::string> DecodedFrom(const std::string& bytes, const char* codeset) {
    bool whole = true;
    std::string text = ag::CharsetConverter("UTF-8", codeset).Convert(bytes, [&whole](auto) {
        whole = false;
        return std::pair(std::string("?"), std::size_t{1});
    });
    if (!whole)
        return std::nullopt;
    return text;
}

std::string EncodedIn(const std::string& utf8, const char* codeset) {
    return ag::CharsetConverter(codeset, "UTF-8").Convert(utf8, [](auto) {
        return std::pair(std::string("?"), std::size_t{1});
    });
}

std::vector<std::string> FailureLines(const std::string& err) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(err))
        if (line.starts_with("Не сохранено изображение "))
            found.push_back(line);
    return found;
}

void ExpectFailureLine(const std::string& line, int number, const std::string& reason) {
    // For photo 2 the line must begin "Не сохранено изображение 2 (Sea.jpg): "; the reason may
    // then stand anywhere in it.
    EXPECT_TRUE(line.starts_with("Не сохранено изображение " + std::to_string(number) + " (" +
                                 PhotoFileName(number) + "): "))
        << line;
    EXPECT_NE(line.find(reason), std::string::npos) << line;
}

PageFolder::PageFolder() {
    // An ASSERT macro returns from its function, which a constructor does not allow, so a failure
    // here is recorded and the test goes on.
    EXPECT_TRUE(dir_.isValid());
}

QProcessEnvironment PageFolder::With(QProcessEnvironment environment) const {
    // The environment is taken by value, so the caller's own copy keeps its TMPDIR.
    environment.insert("TMPDIR", dir_.path());
    return environment;
}

std::vector<std::string> PageFolder::Left() const {
    return agtest::EntryNames(dir_.path().toStdString());
}

bool PageFolder::WaitFor(std::size_t files, agtest::RunningChild& child) const {
    return child.WaitUntil([&] { return Left().size() >= files; }, std::chrono::seconds(60));
}

RunningJob::RunningJob(const Program& program, const SampleSiteProcess& site,
                       const QStringList& options)
    : folder_(dir_.path().toStdString() + "/photos"),
      child_(Start(program.exe,
                   options + QStringList{Q(AlbumAddress(program, site.Base())), Q(folder_)},
                   pages_.With(HeadlessEnvironment(site.Base())))) {}

void RunningJob::PressCtrlC() {
    child_.Signal(SIGINT);
}

} // namespace clitest
