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

} // namespace ag::texts
