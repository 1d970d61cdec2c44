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
} // namespace texts

} // namespace ag
