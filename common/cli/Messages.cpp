/*
 * Thin layer over gettext for translated texts and over vsnprintf for filling them in;
 * SetUpMessages chooses the locale and catalog that later look-ups use.
 */
#include "common/cli/Messages.h"

#include "common/cli/OwnFolder.h"
#include "common/cli/StandardStreams.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <libintl.h>

namespace ag::cli {

void SetUpMessages(const char* domain, const std::string& localeFolder) {
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    const std::string folder = PathFromOwnFolder(localeFolder);
    // With no folder to bind, gettext keeps its default catalog folder.
    if (!folder.empty())
        bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
    textdomain(domain);
    WriteStandardStreamsInLocaleCodeset();
}

const char* Tr(const char* message) {
    return gettext(message);
}

const char* TrN(const char* singular, const char* plural, unsigned long n) {
    return ngettext(singular, plural, n);
}

std::string Format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    // This pass only measures, but it uses up `arguments`, so the second pass needs the copy. A
    // negative length (a failed conversion) or 0 gives an empty text.
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        // vsnprintf also writes a terminating NUL, so the buffer is one byte larger until the text
        // is cut back.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace ag::cli
