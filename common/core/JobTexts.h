#pragma once

#include <cstdint>
#include <string>

namespace ag {

/// Status and button texts that both download jobs show, UTF-8.
namespace texts {
inline constexpr const char* kGettingAlbumInfo = "Получение информации об альбоме...";
inline constexpr const char* kDownload = "Скачать";
inline constexpr const char* kCancel = "Отменить";
inline constexpr const char* kEmptyFolder = "Не указана папка для фотографий";

/// "Получение информации: страница <page> из <count> ..."
std::string PageStatus(int page, int count);
/// "Скачивание: изображение <n> из <count> ..."
std::string PhotoStatus(int n, int count);
/// "Готово. Скачано <n> изображений" or, when cancelled, "Отменено! Скачано <n> изображений".
std::string FinalStatus(bool cancelled, int downloaded);
/// "Страница слишком большая (больше <limit in MiB> МБ): <address>": the failure that ends a
/// job whose page at `address` is larger than `limitBytes`.
std::string PageTooLarge(const std::string& address, std::uint64_t limitBytes);
/// "Не удалось создать папку для фотографий <folder>: <reason>"
std::string FolderNotCreated(const std::string& folder, const std::string& reason);
/// "В папку для фотографий нельзя записывать: <folder> (<reason>)"
std::string FolderNotWritable(const std::string& folder, const std::string& reason);

/// One line for a photo that was not stored:
/// "Не сохранено изображение <n> (<file name>): <reason>; адрес: <address>". A reason of
/// several lines is joined into one with ": ".
std::string PhotoNotStored(int number, const std::string& fileName, const std::string& reason,
                           const std::string& address);
/// "В альбоме заявлено <declared> изображений, на его страницах найдено <found>: <declared -
/// found> не скачать"
std::string PhotosNotFound(int declared, int found);
/// `reason` followed by " (попыток: <tries>)" when a request was tried more than once (the
/// command line's retries); `reason` as it stands otherwise.
std::string WithTries(const std::string& reason, int tries);
/// "Сохранено <stored>, пропущено (уже были в папке) <skipped>, не сохранено <notStored>"
std::string PhotoTally(int stored, int skipped, int notStored);
} // namespace texts

} // namespace ag
