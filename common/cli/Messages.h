#pragma once

#include <string>

namespace ag::cli {

/// Sets up the messages of a program at the start of its main routine, before any text is
/// made: the message and character-type categories of the C library's locale are taken from
/// the environment (LC_ALL, LC_MESSAGES, LC_CTYPE, LANG; LANGUAGE as gettext reads it), so that
/// strerror speaks the user's language, and `domain` becomes the program's catalog, found as
/// <folder>/<language>/LC_MESSAGES/<domain>.mo, where <folder> is `localeFolder` relative to the
/// folder of the running executable, and read as UTF-8. Every text stays UTF-8 inside the
/// program, the system's error texts included; standard output and standard error write it in
/// the locale's codeset (WriteStandardStreamsInLocaleCodeset). It reads no folder: the one
/// catalog of the user's language is opened when the first message is looked up, and none in
/// the C locale.
void SetUpMessages(const char* domain, const std::string& localeFolder);

/// `message` in the user's language: its translation from the program's catalog, or
/// `message` itself (English) in the C locale, before SetUpMessages, or when the catalog has
/// no translation of it.
const char* Tr(const char* message) __attribute__((format_arg(1)));

/// The form that the user's language gives a count of `n`: in English `singular` for 1,
/// `plural` otherwise.
const char* TrN(const char* singular, const char* plural, unsigned long n)
    __attribute__((format_arg(1), format_arg(2)));

/// Marks `message` for the catalog where it is written down (in a table, say); it is
/// translated with Tr where it is shown.
constexpr const char* TrMark(const char* message) {
    return message;
}

/// `format` with its conversions filled in as printf does (a translation may number them,
/// "%2$s", to change their order).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ag::cli
