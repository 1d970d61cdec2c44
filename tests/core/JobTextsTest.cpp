#include "common/core/JobTexts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using ag::texts::kMaxShownCharacters;
using ag::texts::Shortened;

/// `count` copies of `character`.
std::string Times(std::size_t count, const std::string& character) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += character;
    return text;
}

struct ShortenedCase {
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const ShortenedCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortenedText : public testing::TestWithParam<ShortenedCase> {};

TEST_P(ShortenedText, KeepsAtMostTheShownCharacters) {
    EXPECT_EQ(Shortened(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortenedText,
    testing::Values(ShortenedCase{"Empty", "", ""},
                    ShortenedCase{"Short", "404 Not Found", "404 Not Found"},
                    ShortenedCase{"JustAtTheLimit", Times(kMaxShownCharacters, "a"),
                                  Times(kMaxShownCharacters, "a")},
                    ShortenedCase{"OnePast", Times(kMaxShownCharacters + 1, "a"),
                                  Times(kMaxShownCharacters, "a") + "…"},
                    // Characters are counted, not bytes, and none is cut in half.
                    ShortenedCase{"CyrillicAtTheLimit", Times(kMaxShownCharacters, "ж"),
                                  Times(kMaxShownCharacters, "ж")},
                    ShortenedCase{"CyrillicPast", Times(kMaxShownCharacters + 50, "ж"),
                                  Times(kMaxShownCharacters, "ж") + "…"},
                    ShortenedCase{"FourByteCharacters",
                                  Times(kMaxShownCharacters + 1, "\xF0\x9F\x93\xB7"),
                                  Times(kMaxShownCharacters, "\xF0\x9F\x93\xB7") + "…"},
                    // A byte that is no UTF-8 counts as one character.
                    ShortenedCase{"RawBytes", Times(kMaxShownCharacters + 1, "\xF4\xEE"),
                                  Times(kMaxShownCharacters / 2, "\xF4\xEE") + "…"}),
    [](const testing::TestParamInfo<ShortenedCase>& info) { return std::string(info.param.name); });

TEST(PhotoNotStoredLine, ShowsALongAddressShortened) {
    const std::string address = "http://127.0.0.1/photo/" + Times(1000, "x") + ".jpg";
    EXPECT_EQ(ag::texts::PhotoNotStored(3, "Sea.jpg", "404 Not Found", address),
              "Не сохранено изображение 3 (Sea.jpg): 404 Not Found; адрес: " +
                  address.substr(0, kMaxShownCharacters) + "…");
}

} // namespace
