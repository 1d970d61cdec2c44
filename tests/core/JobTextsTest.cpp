/*
 * Checks the texts a job shows: shortened text, a photo that was not stored, a request and its
 * retry, and cookies left out. Most checks are rows of two tables, each run through a
 * parameterised test that compares two strings. In the first table the test body calls the
 * function; in the second the row already holds the function's result, so the body only compares.
 * Where an expected text depends on kMaxShownCharacters, it is built from that constant instead of
 * being spelled out.
 */
#include "common/core/JobTexts.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <utility>

namespace {

using ag::texts::kMaxShownCharacters;
using ag::texts::Shortened;

/// `count` copies of `character`.
std::string Times(std::size_t count, const std::string& character) {
    // Repeats a whole string rather than one char, so a character of several bytes, such as "ж",
    // can be counted as one. A count of zero gives an empty string.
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

using agtest::PrintTo;

class ShortenedText : public testing::TestWithParam<ShortenedCase> {};

// The comparison is byte for byte, so a cut inside a character fails just as a wrong length does.
TEST_P(ShortenedText, KeepsAtMostTheShownCharacters) {
    EXPECT_EQ(Shortened(GetParam().text), GetParam().shown);
}

// The "…" comes on top of the limit: text one character too long keeps exactly kMaxShownCharacters
// and gains the mark, while text at the limit gets none. In RawBytes neither byte forms a valid
// sequence with the one after it, so each pair counts as two characters and half the limit in
// pairs is kept; that works out only while the limit is even.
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
    agtest::CaseName<ShortenedCase>);

TEST(PhotoNotStoredLine, ShowsALongAddressShortened) {
    // 23 + 1000 + 4 = 1027 characters, which must stay above the limit for the cut to show. The
    // address is ASCII, so substr, which counts bytes, cuts where a count of characters would.
    const std::string address = "http://127.0.0.1/photo/" + Times(1000, "x") + ".jpg";
    EXPECT_EQ(ag::texts::PhotoNotStored(3, "Sea.jpg", "404 Not Found", address),
              "Не сохранено изображение 3 (Sea.jpg): 404 Not Found; адрес: " +
                  address.substr(0, kMaxShownCharacters) + "…");
}

} // namespace

namespace {

// The line is filled in by the call under test as the table is built, so one table can hold
// results of functions that take different parameters.
struct RequestTextCase {
    const char* name;
    std::string line;
    std::string expected;
};

using agtest::PrintTo;

class RequestTexts : public testing::TestWithParam<RequestTextCase> {};

TEST_P(RequestTexts, SayWhatTheRequestGotOrWhyItWaits) {
    EXPECT_EQ(GetParam().line, GetParam().expected);
}

using ag::texts::CookiesLeftOut;
using ag::texts::RequestLine;
using ag::texts::RetryLine;
using Connection = ag::RequestRecord::Connection;
constexpr Connection New = Connection::New;
constexpr Connection Reused = Connection::Reused;
constexpr Connection None = Connection::None;

/// A GET's try.
ag::RequestRecord Try(std::string address, int status, std::string reason, long long bytes,
                      long long milliseconds, Connection connection) {
    // The values go in by position, so their order here must follow the one ag::RequestRecord
    // expects.
    return {"GET",     std::move(address),
            status,    std::move(reason),
            bytes,     std::chrono::milliseconds(milliseconds),
            connection};
}

// Status 0 with no reason reads as "нет ответа", yet the bytes and the time are still given. Waits
// are rounded up to whole seconds: 1001 ms shows as 2 s and 500 ms as 1 s. Of twelve cookie names
// ten are listed and the other two are counted, so the 400-character one at the end does not
// appear at all.
INSTANTIATE_TEST_SUITE_P(
    Lines, RequestTexts,
    testing::Values(
        RequestTextCase{"Answer", RequestLine(Try("http://h/p", 200, "200 OK", 1234, 5, New)),
                        "GET http://h/p — 200 OK, 1234 байт, 5 мс, новое соединение"},
        RequestTextCase{"ReusedConnection",
                        RequestLine(Try("http://h/p", 404, "404 Not Found", 0, 0, Reused)),
                        "GET http://h/p — 404 Not Found, 0 байт, 0 мс, соединение повторно"},
        // A try that got no answer still says how it reached the server, if it did.
        RequestTextCase{"NoAnswerOnANewConnection",
                        RequestLine(Try("http://h/p", 0, "", 15088, 1500, New)),
                        "GET http://h/p — нет ответа, 15088 байт, 1500 мс, новое соединение"},
        RequestTextCase{"NoAnswerOnAKeptConnection",
                        RequestLine(Try("http://h/p", 0, "", 0, 60000, Reused)),
                        "GET http://h/p — нет ответа, 0 байт, 60000 мс, соединение повторно"},
        RequestTextCase{"NoConnection", RequestLine(Try("http://h:1/", 0, "", 0, 30000, None)),
                        "GET http://h:1/ — нет ответа, 0 байт, 30000 мс, соединения не было"},
        RequestTextCase{"PasswordHidden",
                        RequestLine(Try("https://u:pw@h/p", 200, "200 OK", 1, 1, New)),
                        "GET https://u:***@h/p — 200 OK, 1 байт, 1 мс, новое соединение"},
        RequestTextCase{"WholeSeconds", RetryLine(2000, 2, 4, "503 Service Unavailable"),
                        "повтор через 2 с (попытка 2 из 4): 503 Service Unavailable"},
        RequestTextCase{"SecondsRoundedUp", RetryLine(1001, 3, 4, "429 Too Many Requests"),
                        "повтор через 2 с (попытка 3 из 4): 429 Too Many Requests"},
        RequestTextCase{"ReasonWithoutPassword",
                        RetryLine(500, 2, 2, "Request for http://u:pw@h/ failed"),
                        "повтор через 1 с (попытка 2 из 2): Request for http://u:***@h/ failed"},
        RequestTextCase{"CookiesLeftOut", CookiesLeftOut("h", {"big1", "big2"}, 8190),
                        "Куки для h не отправлены, строка «Cookie» была бы длиннее 8190 байт: "
                        "big1, big2"},
        // A site's flood of names takes one short line.
        RequestTextCase{
            "ManyCookiesLeftOut",
            CookiesLeftOut("h",
                           {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", Times(400, "l")},
                           8190),
            "Куки для h не отправлены, строка «Cookie» была бы длиннее 8190 байт: "
            "a, b, c, d, e, f, g, h, i, j (и ещё 2)"},
        RequestTextCase{"LongCookieNameShortened", CookiesLeftOut("h", {Times(400, "n")}, 8190),
                        "Куки для h не отправлены, строка «Cookie» была бы длиннее 8190 байт: " +
                            Times(kMaxShownCharacters, "n") + "…"}),
    agtest::CaseName<RequestTextCase>);

} // namespace
