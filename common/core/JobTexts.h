#pragma once

#include "common/core/RequestObserver.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ag {

/// Every text that the programs give their user, UTF-8: the jobs' status, button and failure
/// texts, the command line's messages and the captions of the windows that both programs
/// share. An address that a text names is shown without its password (WithoutPassword). What one
/// program alone says about itself (its about box's account of itself) stays with that program.
namespace texts {
inline constexpr const char* kGettingAlbumInfo = "Получение информации об альбоме...";
inline constexpr const char* kDownload = "Скачать";
inline constexpr const char* kCancel = "Отменить";
inline constexpr const char* kEmptyFolder = "Не указана папка для фотографий";
/// The message of a job abandoned where it stood (ag::EInterrupted).
inline constexpr const char* kInterrupted = "Прервано";

/// The current layout's album page without a photo count, or without a photo link: the
/// command line's message for a job that ended with nothing to download.
inline constexpr const char* kNoPhotoCount =
    "На странице альбома не найдено число фотографий: скачивать нечего. Проверьте ссылку на "
    "альбом.";
inline constexpr const char* kNoPhotoLinks =
    "На странице альбома не найдено ни одной ссылки на фотографию: скачивать нечего.";
/// The older layout's album page without a photo count, or with a count but no image line:
/// the failure (ag::EEmptyAlbum) that ends its job, in the window and on the command line.
inline constexpr const char* kLegacyNoPhotoCount =
    "На странице альбома не найдено число фотографий: это не страница альбома или сайт "
    "изменился";
inline constexpr const char* kLegacyNoImageLines =
    "На странице альбома не найдено ни одной фотографии: это не страница альбома или сайт "
    "изменился";

/// An answer's header line longer than the transfer library takes (100 KiB): the reason of
/// the request's failure, in both programs.
inline constexpr const char* kHeaderLineTooLong = "header line too long";

/// The reason of a request that failed at its proxy: "proxy <proxy>: <reason>", the proxy's
/// address as it was given, without its password.
std::string ProxyFailure(const std::string& proxy, const std::string& reason);

/// The command line's notice at the first Ctrl-C, with one photo at a time and with several
/// (-j N).
inline constexpr const char* kStopAfterPhoto =
    "Остановка после текущего изображения; нажмите Ctrl-C ещё раз, чтобы остановить сразу";
inline constexpr const char* kStopAfterPhotos =
    "Остановка после изображений, которые уже скачиваются; нажмите Ctrl-C ещё раз, чтобы "
    "остановить сразу";
/// The album address is no http or https address with a host: the failure that ends a job
/// before its first request.
inline constexpr const char* kBadAlbumAddress =
    "Ссылка на альбом должна быть адресом http:// или https:// с именем сайта, например "
    "http://photohost.example/users/vasya/123456/";
/// ALBUMGRAB_SITE_BASE holds no site base: the failure that ends a window's job before it
/// starts (the value is not repeated: it may hold a password).
inline constexpr const char* kBadSiteBaseVariable =
    "Переменная ALBUMGRAB_SITE_BASE должна быть адресом сайта http:// или https:// без пути, "
    "например http://127.0.0.1:8080";

/// "Tarnel Albumgrab <version>": the main window's caption and the about box's title.
std::string ProgramTitle(const std::string& version);
// The captions of the main window's shared controls.
inline constexpr const char* kAlbumLabel = "Ссылка на альбом:";
inline constexpr const char* kFolderLabel = "Папка для фотографий:";
inline constexpr const char* kStartHint = "Введите данные и нажмите \"Скачать\"...";
inline constexpr const char* kExit = "Выход";
inline constexpr const char* kAbout = "О программе";
inline constexpr const char* kSkipExisting = "Не трогать уже скачанные файлы";
// The about box's shared texts: its caption is kAbout.
inline constexpr const char* kCopyright = "© 2006 Tarnel. Все права защищены.";
inline constexpr const char* kEmail = "e-mail: tarnel@example.org";
inline constexpr const char* kIcq = "icq # 123456789";
inline constexpr const char* kCloseAbout = "Закрыть окно";

/// Most characters of a reason phrase or an address that came from the network that a message
/// shows.
inline constexpr std::size_t kMaxShownCharacters = 300;
/// `text` as a message shows it: as it stands up to kMaxShownCharacters characters (UTF-8; a
/// byte that is not part of well-formed UTF-8 counts as one), else its first
/// kMaxShownCharacters characters followed by "…", so that a site cannot fill the screen with
/// one message.
std::string Shortened(std::string_view text);

/// "Получение информации: страница <page> из <count> ..."
std::string PageStatus(int page, int count);
/// "Скачивание: изображение <n> из <count> ..."
std::string PhotoStatus(int n, int count);
/// "Готово. Скачано <n> изображений" or, when cancelled, "Отменено! Скачано <n> изображений".
std::string FinalStatus(bool cancelled, int downloaded);
/// "Страница слишком большая (больше <limit in MiB> МБ): <address>": the failure that ends a
/// job whose page at `address` (Shortened) is larger than `limitBytes`.
std::string PageTooLarge(const std::string& address, std::uint64_t limitBytes);
/// The reason of a request whose answer led from https to http: "перенаправление с https на
/// http отклонено".
inline constexpr const char* kHttpsToHttpRefused = "перенаправление с https на http отклонено";
/// The reason of a photo whose answer has no body: "пустой ответ".
inline constexpr const char* kEmptyAnswer = "пустой ответ";
/// The reason of a photo larger than `limitBytes`: "изображение больше 256 МиБ" (the limit in
/// MiB when it is a whole number of them, else in bytes: "изображение больше 1000 байт").
std::string PhotoTooLarge(std::uint64_t limitBytes);
/// "Не удалось создать папку для фотографий <folder>: <reason>"
std::string FolderNotCreated(const std::string& folder, const std::string& reason);
/// The reason of a folder that cannot be made because `path` is no folder: "<path> — это
/// файл, а не папка".
std::string IsAFile(const std::string& path);
/// "В папку для фотографий нельзя записывать: <folder> (<reason>)"
std::string FolderNotWritable(const std::string& folder, const std::string& reason);

/// One line for a photo that was not stored:
/// "Не сохранено изображение <n> (<file name>): <reason>; адрес: <address>", followed by
/// "; после перенаправлений: <last address>" when the request ended at another address than
/// it started at. A reason of several lines is joined into one with ": "; each address is
/// shown without its password and Shortened.
std::string PhotoNotStored(int number, const std::string& fileName, const std::string& reason,
                           const std::string& address, const std::string& lastAddress = {});
/// "В альбоме заявлено <declared> изображений, на его страницах найдено <found>: <declared -
/// found> не скачать"
std::string PhotosNotFound(int declared, int found);
/// "Альбом объявляет <declared> фотографий; берутся первые <taken>"
std::string PhotosPastCeiling(int declared, int taken);
/// `reason` followed by " (попыток: <tries>)" when a request was tried more than once (the
/// command line's retries); `reason` as it stands otherwise.
std::string WithTries(const std::string& reason, int tries);
/// "Сохранено <stored>, пропущено <skipped>, не сохранено <notStored>": the window's account of
/// a job that lost photos.
std::string LostPhotosSummary(int stored, int skipped, int notStored);
/// "Ошибка: " and the first line of a failure's `message`: the status after a failure ended
/// a job.
std::string ErrorStatus(const std::string& message);
/// "Сохранено <stored>, пропущено (уже были в папке) <skipped>, не сохранено <notStored>"; with
/// `known` (a job with a download archive), "уже в архиве <known>" stands before the last part:
/// "Сохранено 5, пропущено (уже были в папке) 0, уже в архиве 20, не сохранено 0".
std::string PhotoTally(int stored, int skipped, int notStored,
                       std::optional<int> known = std::nullopt);
/// "Готово. Найдено <listed> изображений" or, after a stop request, "Отменено! Найдено ...":
/// the final status of a job that only lists its photos.
std::string ListedStatus(bool cancelled, int listed);
/// "Альбом <number> из <count>: <address>", the address without its password: the line that
/// names an album of a list before its job.
std::string AlbumHeading(std::int64_t number, std::int64_t count, const std::string& address);
/// "Из адреса альбома не получается имя папки: <address>", the address without its password:
/// an album of a list whose address names no folder of its own.
std::string AlbumFolderUnnamed(const std::string& address);
/// "Папка <wanted> уже отдана альбому <holder>; этот альбом скачивается в папку <folder>": an
/// album of a list whose folder another album of the list holds.
std::string AlbumFolderTaken(const std::string& wanted, std::int64_t holder,
                             const std::string& folder);
/// "Этот адрес уже был в списке (альбом <first>): альбом не скачивается ещё раз": an album of a
/// list that repeats album `first`.
std::string AlbumRepeated(std::int64_t first);
/// "Альбомов: <albums>; готово: <done>, с потерянными фото: <lost>, не удалось: <failed>",
/// followed by ", прервано: <stopped>" and ", не запущено: <notRun>" where they are above 0: the
/// account of a list of albums.
std::string AlbumTally(std::int64_t albums, std::int64_t done, std::int64_t lost,
                       std::int64_t failed, std::int64_t stopped = 0, std::int64_t notRun = 0);
/// The line before the albums of a list that a stop left unrun, one a line after it.
inline constexpr const char* kAlbumsNotRun = "Не запущены после остановки:";
/// "Не читается строка <line> списка альбомов <list>: <reason>; остаток списка не прочитан": a
/// list that could not be read again as it was read before the first album.
std::string AlbumListUnread(const std::string& list, std::int64_t line, const std::string& reason);
/// The reason of a list's line longer than `maxBytes`: "строка длиннее <maxBytes> байт:
/// <its start>", the start Shortened.
std::string LineTooLong(std::size_t maxBytes, std::string_view start);
/// One request's try as the verbose command line lists it: "GET <address> — 200 OK, <bytes>
/// байт, <ms> мс, новое соединение", ending in "соединение повторно" for a kept connection
/// that was reused and "соединения не было" when none stood; when no answer came, "нет
/// ответа" in place of the status. The address is shown without its password; it and the
/// reason phrase are Shortened.
std::string RequestLine(const RequestRecord& record);
/// "повтор через <seconds> с (попытка <tryNumber> из <tries>): <reason>", the seconds rounded
/// up; the reason without passwords, Shortened.
std::string RetryLine(long long milliseconds, int tryNumber, int tries, const std::string& reason);
/// The step of a failure of the album's first page: "Первая страница альбома <address>"; of a
/// later page: "Страница альбома <address>". The address without its password, Shortened.
std::string FirstPageStep(const std::string& address);
std::string PageStep(const std::string& address);
/// What follows texts::kInterrupted when the count of the photos stored is told:
/// "; сохранено изображений: " (the count after it).
inline constexpr const char* kStoredSoFar = "; сохранено изображений: ";

/// "Не получена страница альбома <page>: <status>; адрес: <address>", or for page 0, the
/// album's first page, "Не получена первая страница альбома: <status>; адрес: <address>": an
/// album page answered with a status that gives no page (`status` as texts::WithTries gives
/// it, "404 Not Found"), which the older layout reads as a page without photos. The address
/// without its password, Shortened.
std::string PageNotRead(int page, const std::string& status, const std::string& address);

// Why a request of albumgrab-legacy got no usable answer, said of a request whose address the
// line names already (a photo's).
inline constexpr const char* kEmptyAddress = "пустой адрес";
inline constexpr const char* kNoHostInAddress = "в адресе нет имени сайта";
inline constexpr const char* kHttpsUnsupported = "https не поддерживается";
inline constexpr const char* kNameNotResolved = "имя сайта не найдено";
inline constexpr const char* kCannotConnect = "не удалось соединиться";
inline constexpr const char* kConnectionDropped = "соединение оборвалось до конца ответа";
inline constexpr const char* kNothingAnswered = "сервер закрыл соединение, ничего не ответив";
inline constexpr const char* kAddressUnusable = "этот адрес нельзя запросить";
inline constexpr const char* kHeaderLineTooLongReason = "слишком длинная строка заголовка ответа";
inline constexpr const char* kRedirectUnusable =
    "перенаправление на адрес, который нельзя запросить";
inline constexpr const char* kAnotherRequestRunning = "другой запрос ещё не закончен";
/// "протокол «<scheme>» не поддерживается"
std::string ProtocolUnsupported(const std::string& scheme);
/// "1 с", or "250 мс" for a time that is no whole number of seconds.
std::string Duration(long long milliseconds);
/// "не удалось соединиться за <limit>" (limit as Duration gives it).
std::string ConnectTookTooLong(long long milliseconds);
/// "за <limit> не пришло ни байта"
std::string NoDataWithin(long long milliseconds);
/// "заголовок ответа не пришёл целиком за <limit>"
std::string HeaderNotWithin(long long milliseconds);
/// "меньше <bytes> байт за <window>": a body that trickles.
std::string TooSlow(long long bytes, long long milliseconds);
/// "больше <redirects> перенаправлений подряд"
std::string TooManyRedirects(int redirects);
/// "ошибка сети: «<detail>»", the transfer library's own words as the detail.
std::string NetworkError(const std::string& detail);
/// "прокси <proxy>: <reason>", the proxy's address without its password.
std::string AtProxy(const std::string& proxy, const std::string& reason);

/// The most cookie names that CookiesLeftOut shows.
inline constexpr std::size_t kMaxCookieNamesShown = 10;
/// "Куки для <host> не отправлены, строка «Cookie» была бы длиннее <limitBytes> байт: <names>":
/// the names apart by ", ", at most kMaxCookieNamesShown of them and then " (и ещё <rest>)";
/// the host and each name Shortened.
std::string CookiesLeftOut(const std::string& host, const std::vector<std::string>& names,
                           std::size_t limitBytes);
} // namespace texts

} // namespace ag
