#include "JobTexts.h"

#include "Convert.h"

namespace ag::texts {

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
           IntToStr(static_cast<std::int64_t>(limitBytes / (1024 * 1024))) + " МБ): " + address;
}

} // namespace ag::texts
