#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ag {

/// Qt's own translation of its standard texts (the buttons of message boxes, "OK" and
/// "Show Details...", the context menus of edits) into the language of `locale`:
/// qtbase_<language>.qm from Qt's translations folder (QLibraryInfo::TranslationsPath, which
/// the Debian package qt6-translations-l10n fills), tried for each of the locale's user
/// interface languages in turn, and installed into the running application. It stays
/// installed while the returned translator lives. nullptr when the folder has none for that
/// locale (the C locale, the package not installed): the texts then stay in Qt's English.
/// The application object must exist.
std::unique_ptr<QTranslator> InstallToolkitTranslation(const QLocale& locale);

} // namespace ag
