/*
 * Builds the sentences a job shows or logs, each function returning a new string from its
 * arguments alone, with no shared state and no order of calls between them. Every address or proxy
 * passed as an argument goes through WithoutPassword before it enters a text. Where a text is also
 * cut, Shortened comes last, so that the password is looked for in the whole address and not in a
 * piece of it. Small pieces such as Duration and Shortened are reused by the longer sentences,
 * which keeps units and cuts alike.
 */
#include "common/core/JobTexts.h"

#include "common/core/AddressPassword.h"
#include "common/core/Convert.h"

#include <unistr.h>

#include <string_view>

namespace ag::texts {

std::string ProxyFailure(const std::string& proxy, const std::string& reason) {
    return "proxy " + WithoutPassword(proxy) + ": " + reason;
}

std::string ProgramTitle(const std::string& version) {
    return "Tarnel Albumgrab " + version;
}

// Cuts by UTF-8 characters, not bytes, so a Cyrillic letter of two bytes counts once and is never
// split. The ellipsis comes on top of the kMaxShownCharacters characters kept.
std::string Shortened(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        // Tested only while bytes remain, so a text of exactly kMaxShownCharacters characters
        // leaves the loop and is returned whole, without an ellipsis.
        if (characters == kMaxShownCharacters)
            return std::string(text.substr(0, i)) + "…";
        const int length =
            u8_mblen(reinterpret_cast<const std::uint8_t*>(text.data()) + i, text.size() - i);
        // u8_mblen gives -1 for a malformed or truncated sequence and 0 for a NUL byte. Stepping
        // one byte then counts it as one character and keeps the loop from standing still or going
        // backwards.
        i += length > 0 ? static_cast<std::size_t>(length) : 1;
    }
    return std::string(text);
}

std::string PageStatus(int page, int count) {
    return "Получение информации: страница " + IntToStr(page) + " из " + IntToStr(count) + " ...";
}

std::string PhotoStatus(int n, int count) {
    return "Скачивание: изображение " + IntToStr(n) + " из " + IntToStr(count) + " ...";
}

std::string FinalStatus(bool cancelled, int downloaded) {
    return std::string(cancelled ? "Отменено! Скачано " : "Готово. Скачано ") +
           IntToStr(downloaded) + " изображений";
}

// The limit is divided in whole units and rounded down: 10485760 bytes reads as 10, and so does
// 11000000. Use a multiple of 1024 * 1024 for an exact figure.
std::string PageTooLarge(const std::string& address, std::uint64_t limitBytes) {
    return "Страница слишком большая (больше " +
           IntToStr(static_cast<std::int64_t>(limitBytes / (1024 * 1024))) +
           " МБ): " + Shortened(WithoutPassword(address));
}

std::string PhotoTooLarge(std::uint64_t limitBytes) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    // Units are used only when they lose nothing: 3145728 bytes reads as 3 МиБ, while 3000000
    // falls through and is given in bytes.
    if (limitBytes % kMiB == 0)
        return "изображение больше " + IntToStr(static_cast<std::int64_t>(limitBytes / kMiB)) +
               " МиБ";
    return "изображение больше " + IntToStr(static_cast<std::int64_t>(limitBytes)) + " байт";
}

std::string FolderNotCreated(const std::string& folder, const std::string& reason) {
    return "Не удалось создать папку для фотографий " + folder + ": " + reason;
}

// Serves as the reason given to FolderNotCreated: PrepareFolder passes it in place of the system's
// message when a file occupies a level of the folder's path.
std::string IsAFile(const std::string& path) {
    return path + " — это файл, а не папка";
}

std::string FolderNotWritable(const std::string& folder, const std::string& reason) {
    return "В папку для фотографий нельзя записывать: " + folder + " (" + reason + ")";
}

// Folds a reason of several lines into one, so that each lost photo takes a single line. Passwords
// are removed from the reason before it is split, as it may quote addresses.
std::string PhotoNotStored(int number, const std::string& fileName, const std::string& reason,
                           const std::string& address, const std::string& lastAddress) {
    std::string oneLine;
    const std::string shownReason = WithoutPasswords(reason);
    std::string_view rest = shownReason;
    for (;;) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Empty lines add no separator: "a\r\n\r\nb\n" becomes "a: b".
        if (!line.empty())
            oneLine += (oneLine.empty() ? "" : ": ") + std::string(line);
        // Checked after the append, because the last line has no line feed and would otherwise be
        // lost. It also guards end + 1 below, which would wrap to 0 for npos and loop forever.
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    std::string line = "Не сохранено изображение " + IntToStr(number) + " (" + fileName +
                       "): " + oneLine + "; адрес: " + Shortened(WithoutPassword(address));
    // The full addresses are compared, not their shown forms, so a redirect is reported even when
    // the difference lies beyond the cut and both print alike.
    if (!lastAddress.empty() && lastAddress != address)
        line += "; после перенаправлений: " + Shortened(WithoutPassword(lastAddress));
    return line;
}

// The difference is taken unchecked, so found must not exceed declared: 120 and 117 give 3 lost
// photos.
std::string PhotosNotFound(int declared, int found) {
    return "В альбоме заявлено " + IntToStr(declared) + " изображений, на его страницах найдено " +
           IntToStr(found) + ": " + IntToStr(declared - found) + " не скачать";
}

std::string PhotosPastCeiling(int declared, int taken) {
    return "Альбом объявляет " + IntToStr(declared) + " фотографий; берутся первые " +
           IntToStr(taken);
}

// An absent known drops the archive part altogether, whereas a known of 0 is still printed: a job
// without an archive reads differently from one whose archive matched nothing.
std::string PhotoTally(int stored, int skipped, int notStored, std::optional<int> known) {
    return "Сохранено " + IntToStr(stored) + ", пропущено (уже были в папке) " + IntToStr(skipped) +
           (known ? ", уже в архиве " + IntToStr(*known) : std::string()) + ", не сохранено " +
           IntToStr(notStored);
}

std::string ListedStatus(bool cancelled, int listed) {
    return std::string(cancelled ? "Отменено! Найдено " : "Готово. Найдено ") + IntToStr(listed) +
           " изображений";
}

std::string AlbumHeading(std::int64_t number, std::int64_t count, const std::string& address) {
    return "Альбом " + IntToStr(number) + " из " + IntToStr(count) + ": " +
           WithoutPassword(address);
}

std::string AlbumFolderUnnamed(const std::string& address) {
    return "Из адреса альбома не получается имя папки: " + WithoutPassword(address);
}

std::string AlbumFolderTaken(const std::string& wanted, std::int64_t holder,
                             const std::string& folder) {
    return "Папка " + wanted + " уже отдана альбому " + IntToStr(holder) +
           "; этот альбом скачивается в папку " + folder;
}

std::string AlbumRepeated(std::int64_t first) {
    return "Этот адрес уже был в списке (альбом " + IntToStr(first) +
           "): альбом не скачивается ещё раз";
}

// The first four counts are printed even at 0; stopped and notRun appear only when above 0, so an
// uninterrupted run has a shorter line.
std::string AlbumTally(std::int64_t albums, std::int64_t done, std::int64_t lost,
                       std::int64_t failed, std::int64_t stopped, std::int64_t notRun) {
    return "Альбомов: " + IntToStr(albums) + "; готово: " + IntToStr(done) +
           ", с потерянными фото: " + IntToStr(lost) + ", не удалось: " + IntToStr(failed) +
           (stopped > 0 ? ", прервано: " + IntToStr(stopped) : "") +
           (notRun > 0 ? ", не запущено: " + IntToStr(notRun) : "");
}

std::string AlbumListUnread(const std::string& list, std::int64_t line, const std::string& reason) {
    return "Не читается строка " + IntToStr(line) + " списка альбомов " + list + ": " + reason +
           "; остаток списка не прочитан";
}

std::string LineTooLong(std::size_t maxBytes, std::string_view start) {
    return "строка длиннее " + IntToStr(static_cast<std::int64_t>(maxBytes)) +
           " байт: " + Shortened(start);
}

std::string RequestLine(const RequestRecord& record) {
    // Preset to the text for no connection, which the None case leaves as it is.
    const char* connection = ", соединения не было";
    switch (record.connection) {
    case RequestRecord::Connection::New:
        connection = ", новое соединение";
        break;
    case RequestRecord::Connection::Reused:
        connection = ", соединение повторно";
        break;
    case RequestRecord::Connection::None:
        break;
    }
    // A status of 0 stands for no answer at all, and record.reason is then not shown.
    return record.method + " " + Shortened(WithoutPassword(record.address)) + " — " +
           (record.status == 0 ? std::string("нет ответа") : Shortened(record.reason)) + ", " +
           std::to_string(record.bytes) + " байт, " + std::to_string(record.duration.count()) +
           " мс" + connection;
}

std::string RetryLine(long long milliseconds, int tryNumber, int tries, const std::string& reason) {
    // Rounds up to whole seconds, so the wait is never understated: 1500 ms gives 2499 / 1000 = 2,
    // 1 ms gives 1, and exactly 1000 ms stays 1.
    const long long seconds = (milliseconds + 999) / 1000;
    return "повтор через " + std::to_string(seconds) + " с (попытка " + IntToStr(tryNumber) +
           " из " + IntToStr(tries) + "): " + Shortened(WithoutPasswords(reason));
}

std::string FirstPageStep(const std::string& address) {
    return "Первая страница альбома " + Shortened(WithoutPassword(address));
}

std::string PageStep(const std::string& address) {
    return "Страница альбома " + Shortened(WithoutPassword(address));
}

std::string LostPhotosSummary(int stored, int skipped, int notStored) {
    return "Сохранено " + IntToStr(stored) + ", пропущено " + IntToStr(skipped) +
           ", не сохранено " + IntToStr(notStored);
}

// Keeps only the first line of the message, without its carriage return; a message with no line
// feed is taken whole, as find then gives npos.
std::string ErrorStatus(const std::string& message) {
    std::string_view line(message);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return "Ошибка: " + std::string(line);
}

// Page 0 means the album's first page, which is named in words instead of by number.
std::string PageNotRead(int page, const std::string& status, const std::string& address) {
    const std::string which = page == 0 ? std::string("Не получена первая страница альбома")
                                        : "Не получена страница альбома " + IntToStr(page);
    return which + ": " + status + "; адрес: " + Shortened(WithoutPassword(address));
}

std::string ProtocolUnsupported(const std::string& scheme) {
    return "протокол «" + Shortened(scheme) + "» не поддерживается";
}

// Never rounds: 30000 is shown as 30 с, but 1500 as 1500 мс.
std::string Duration(long long milliseconds) {
    if (milliseconds % 1000 == 0)
        return std::to_string(milliseconds / 1000) + " с";
    return std::to_string(milliseconds) + " мс";
}

std::string ConnectTookTooLong(long long milliseconds) {
    return "не удалось соединиться за " + Duration(milliseconds);
}

std::string NoDataWithin(long long milliseconds) {
    return "за " + Duration(milliseconds) + " не пришло ни байта";
}

std::string HeaderNotWithin(long long milliseconds) {
    return "заголовок ответа не пришёл целиком за " + Duration(milliseconds);
}

std::string TooSlow(long long bytes, long long milliseconds) {
    return "меньше " + std::to_string(bytes) + " байт за " + Duration(milliseconds);
}

std::string TooManyRedirects(int redirects) {
    return "больше " + IntToStr(redirects) + " перенаправлений подряд";
}

std::string NetworkError(const std::string& detail) {
    return "ошибка сети: «" + detail + "»";
}

std::string AtProxy(const std::string& proxy, const std::string& reason) {
    return "прокси " + WithoutPassword(proxy) + ": " + reason;
}

// A single try adds nothing to the reason, so the count appears only after a repeat.
std::string WithTries(const std::string& reason, int tries) {
    if (tries <= 1)
        return reason;
    return reason + " (попыток: " + IntToStr(tries) + ")";
}

std::string CookiesLeftOut(const std::string& host, const std::vector<std::string>& names,
                           std::size_t limitBytes) {
    std::string text = "Куки для " + Shortened(host) +
                       " не отправлены, строка «Cookie» была бы длиннее " +
                       std::to_string(limitBytes) + " байт: ";
    for (std::size_t i = 0; i < names.size() && i < kMaxCookieNamesShown; ++i)
        text += (i > 0 ? ", " : "") + Shortened(names[i]);
    // Names beyond kMaxCookieNamesShown are counted, not listed: with 3 more than that, the text
    // ends in "(и ещё 3)". The condition also keeps the unsigned subtraction from wrapping.
    if (names.size() > kMaxCookieNamesShown)
        text += " (и ещё " + std::to_string(names.size() - kMaxCookieNamesShown) + ")";
    return text;
}

} // namespace ag::texts
