// The toolkit's own texts (the standard buttons of message boxes) in the user's language: an
// initialised application loads Qt's translation for its locale from Qt's translations folder,
// and gives it up again when it ends.

#include "common/ui/TApplication.h"
#include "tests/support/CaseName.h"
#include "tests/ui/WindowLayer.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

/// The texts of the buttons of a warning box with an OK button and details, as the window's
/// lost-photo box has them.
struct BoxButtons {
    std::string ok;
    std::string details;
};

BoxButtons ButtonsOfAWarningBox() {
    QMessageBox box(QMessageBox::Warning, "Albumgrab", "text", QMessageBox::Ok);
    box.setDetailedText("details");
    BoxButtons buttons;
    buttons.ok = box.button(QMessageBox::Ok)->text().toStdString();
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            buttons.details = button->text().toStdString();
    return buttons;
}

/// Sets the locale that QLocale() gives, the user's locale, for its own life.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(QLocale::system()); }
};

/// The button texts as Qt's translation of the locale's language gives them; its Russian and
/// Ukrainian keep "OK" as it is.
struct LanguageCase {
    const char* name;
    const char* locale;
    std::string ok;
    std::string details;
};

using agtest::PrintTo;

class ToolkitTranslation : public testing::TestWithParam<LanguageCase> {};

TEST_P(ToolkitTranslation, StandardButtonsSpeakTheUsersLanguageWhileTheApplicationLives) {
    const LanguageCase& c = GetParam();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + "/qtbase_ru.qm"))
        GTEST_SKIP() << "Qt's translations are not installed (no qtbase_ru.qm in "
                     << folder.toStdString()
                     << "): the package qt6-translations-l10n holds them, scripts/setup "
                        "installs it";
    {
        const DefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
        int argc = 1;
        ag::TApplication application(argc, uitest::LayerArguments());
        application.Initialize();

        const BoxButtons buttons = ButtonsOfAWarningBox();
        EXPECT_EQ(buttons.ok, c.ok);
        EXPECT_EQ(buttons.details, c.details);
    }
    // Gone with the application object: the next one starts from the toolkit's English.
    const BoxButtons after = ButtonsOfAWarningBox();
    EXPECT_EQ(after.ok, "OK");
    EXPECT_EQ(after.details, "Show Details...");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ToolkitTranslation,
    testing::Values(LanguageCase{"Russian", "ru_RU", "OK", "Показать подробности..."},
                    LanguageCase{"Ukrainian", "uk_UA", "OK", "Показати деталі..."},
                    LanguageCase{"C", "C", "OK", "Show Details..."}),
    agtest::CaseName<LanguageCase>);

} // namespace
