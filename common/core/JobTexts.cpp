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

std::string Shortened(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        if (characters == kMaxShownCharacters)
            return std::string(text.substr(0, i)) + "…";
        const int length =
            u8_mblen(reinterpret_cast<const std::uint8_t*>(text.data()) + i, text.size() - i);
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

std::string PageTooLarge(const std::string& address, std::uint64_t limitBytes) {
    return "Страница слишком большая (больше " +
           IntToStr(static_cast<std::int64_t>(limitBytes / (1024 * 1024))) +
           " МБ): " + Shortened(WithoutPassword(address));
}

std::string PhotoTooLarge(std::uint64_t limitBytes) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    if (limitBytes % kMiB == 0)
        return "изображение больше " + IntToStr(static_cast<std::int64_t>(limitBytes / kMiB)) +
               " МиБ";
    return "изображение больше " + IntToStr(static_cast<std::int64_t>(limitBytes)) + " байт";
}

std::string FolderNotCreated(const std::string& folder, const std::string& reason) {
    return "Не удалось создать папку для фотографий " + folder + ": " + reason;
}

std::string IsAFile(const std::string& path) {
    return path + " — это файл, а не папка";
}

std::string FolderNotWritable(const std::string& folder, const std::string& reason) {
    return "В папку для фотографий нельзя записывать: " + folder + " (" + reason + ")";
}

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
        if (!line.empty())
            oneLine += (oneLine.empty() ? "" : ": ") + std::string(line);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    std::string line = "Не сохранено изображение " + IntToStr(number) + " (" + fileName +
                       "): " + oneLine + "; адрес: " + Shortened(WithoutPassword(address));
    if (!lastAddress.empty() && lastAddress != address)
        line += "; после перенаправлений: " + Shortened(WithoutPassword(lastAddress));
    return line;
}

std::string PhotosNotFound(int declared, int found) {
    return "В альбоме заявлено " + IntToStr(declared) + " изображений, на его страницах найдено " +
           IntToStr(found) + ": " + IntToStr(declared - found) + " не скачать";
}

std::string PhotosPastCeiling(int declared, int taken) {
    return "Альбом объявляет " + IntToStr(declared) + " фотографий; берутся первые " +
           IntToStr(taken);
}

std::string PhotoTally(int stored, int skipped, int notStored) {
    return "Сохранено " + IntToStr(stored) + ", пропущено (уже были в папке) " + IntToStr(skipped) +
           ", не сохранено " + IntToStr(notStored);
}

std::string ListedStatus(bool cancelled, int listed) {
    return std::string(cancelled ? "Отменено! Найдено " : "Готово. Найдено ") + IntToStr(listed) +
           " изображений";
}

std::string AlbumHeading(int number, int count, const std::string& address) {
    return "Альбом " + IntToStr(number) + " из " + IntToStr(count) + ": " +
           WithoutPassword(address);
}

std::string AlbumFolderUnnamed(const std::string& address) {
    return "Из адреса альбома не получается имя папки: " + WithoutPassword(address);
}

std::string AlbumTally(int albums, int done, int lost, int failed) {
    return "Альбомов: " + IntToStr(albums) + "; готово: " + IntToStr(done) +
           ", с потерянными фото: " + IntToStr(lost) + ", не удалось: " + IntToStr(failed);
}

std::string RequestLine(const std::string& method, const std::string& address, int status,
                        const std::string& reason, long long bytes, long long milliseconds,
                        bool newConnection) {
    const std::string start = method + " " + WithoutPassword(address) + " — " +
                              (status == 0 ? std::string("нет ответа") : reason) + ", " +
                              std::to_string(bytes) + " байт, " + std::to_string(milliseconds) +
                              " мс";
    // Without an answer the connection may never have stood, and libcurl counts none made.
    if (status == 0)
        return start;
    return start + (newConnection ? ", новое соединение" : ", соединение повторно");
}

std::string RetryLine(long long milliseconds, int tryNumber, int tries, const std::string& reason) {
    const long long seconds = (milliseconds + 999) / 1000;
    return "повтор через " + std::to_string(seconds) + " с (попытка " + IntToStr(tryNumber) +
           " из " + IntToStr(tries) + "): " + WithoutPasswords(reason);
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

std::string ErrorStatus(const std::string& message) {
    std::string_view line(message);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return "Ошибка: " + std::string(line);
}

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
    if (names.size() > kMaxCookieNamesShown)
        text += " (и ещё " + std::to_string(names.size() - kMaxCookieNamesShown) + ")";
    return text;
}

} // namespace ag::texts
