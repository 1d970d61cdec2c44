/*
 * Loads Qt's base message catalogue for a locale and registers it with the running application.
 */
#include "common/ui/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

namespace ag {

std::unique_ptr<QTranslator> InstallToolkitTranslation(const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    // Qt keeps only the pointer; destroying the translator unregisters it, so the caller's
    // ownership decides its lifetime.
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace ag
