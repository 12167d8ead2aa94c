/*
 * Opens the popup's dropdowns and menus one state after another and saves a picture of each in
 * both colour schemes. The fixture class fills the popup with fixed content and shows it; the
 * tests then drive the row and the input card and call screenshot(), which also checks that no
 * open surface lets the popup show through. No picture is compared with an earlier one: the tests
 * fail on a wrong pixel ratio, a surface that is not opaque or a file that cannot be saved.
 */
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Mac_DropdownPanel.h"
#include "Quillbox/design/Mac_DropdownSearchRow.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/translator/Mac_AppMenuPopover.h"
#include "Quillbox/translator/Mac_InputCardView.h"
#include "Quillbox/translator/Mac_LanguageDropdown.h"
#include "Quillbox/translator/Mac_LanguageSelectorRow.h"
#include "Quillbox/translator/Mac_MenuSurface.h"
#include "support/BackdropShowThrough.h"
#include "support/SpinUntil.h"
#include "tests/translator/PopupFixture.h"
#include "tests/translator/PopupTesting.h"

#include <QApplication>
#include <QPainter>

// The popup's dropdowns and menus as the user sees them, light and dark, at the device pixel
// ratio the program runs at (this file is also built into a program that runs at ratio 2).

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

class PopupMenusScreenshots : public PopupFixture
{
protected:
    PopupMenusScreenshots()
    {
        vm().setTranslatedText(
            TranslatedText(TranslatedText::SourceWord(QStringLiteral("Good morning"), QStringLiteral("en")),
                           TranslatedText::TargetWord(QString(), QStringLiteral("de"))));
        // Uses are recorded 3, 2 and 1 times, so no two languages tie and an order by use comes
        // out the same in each run.
        for (const auto &[name, code, uses] :
             {std::tuple("German", "de", 3), std::tuple("English", "en", 2), std::tuple("French", "fr", 1)}) {
            for (int i = 0; i < uses; ++i)
                store.recordUse(QString::fromLatin1(name), QString::fromLatin1(code));
        }
        window->show();
        // The pill has no width before the first layout; opening a dropdown waits for that.
        spinUntil([&] { return row().sourcePill()->width() > 0; });
    }
    // screenshot() ends in the dark scheme, and the forced scheme is not tied to this window, so
    // it is lifted for the tests that follow.
    ~PopupMenusScreenshots() override { Appearance::setForcedColorScheme(std::nullopt); }

    Mac_LanguageSelectorRow &row() { return *view->languageSelectorRow(); }

    // Nothing blurs what lies under an open dropdown or menu, so the popup's content, text
    // included, must not show through it.
    void expectOpaqueSurfaces()
    {
        QList<QWidget *> surfaces;
        for (QWidget *panel : window->findChildren<Mac_DropdownPanel *>())
            surfaces.append(panel);
        for (QWidget *menu : window->findChildren<Mac_MenuSurface *>())
            surfaces.append(menu);
        for (QWidget *surface : std::as_const(surfaces)) {
            // findChildren() also returns closed panels and menus, which are skipped. The limit of
            // 2 / 255, about 0.008, allows two steps of an 8-bit colour channel for rounding.
            // EXPECT lets the remaining surfaces be checked after a failure.
            if (surface->isVisible())
                EXPECT_LE(backdropShowThrough(surface, int(Mac_MenuSurface::cornerRadius)), 2 / 255.0)
                    << surface->metaObject()->className();
        }
    }

    // The popup over a plain desktop colour, to build/screenshots/popup/<name>[@2x]-<scheme>.png.
    void screenshot(const QString &name)
    {
        const qreal ratio = window->devicePixelRatioF();
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            showInScheme(window.get(), scheme);
            // Drawn once, so the pills' chevrons start turning; then they finish and the search
            // field takes the focus.
            window->grab();
            // The condition is never true, so this simply runs the event loop for the full 300 ms.
            spinUntil([] { return false; }, 300ms);
            const QImage popup = window->grab().toImage();
            EXPECT_EQ(popup.devicePixelRatio(), ratio);
            expectOpaqueSurfaces();
            // size() counts device pixels, so the canvas needs the same ratio as the grabbed
            // image. At ratio 2 an 800 pixel wide image then covers 400 units on both, and drawing
            // copies pixel for pixel; without the ratio it would fill only half the width.
            QImage shot(popup.size(), QImage::Format_ARGB32_Premultiplied);
            shot.setDevicePixelRatio(popup.devicePixelRatio());
            shot.fill(scheme == ColorScheme::dark ? QColor(40, 44, 52) : QColor(214, 220, 228));
            QPainter painter(&shot);
            painter.drawImage(0, 0, popup);
            painter.end();
            const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/popup");
            QDir().mkpath(folder);
            // At ratio 2 "app-menu" in dark becomes "app-menu@2x-dark.png", so the two programs do
            // not overwrite each other's pictures.
            const QString file = folder + QLatin1Char('/') + name + (ratio > 1 ? QStringLiteral("@2x") : QString())
                + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
    }
};

// Saves four states, eight pictures. Each step goes on from the one before, so the order of the
// calls matters.
TEST_F(PopupMenusScreenshots, Dropdowns)
{
    row().toggleSourceDropdown();
    screenshot(QStringLiteral("dropdown-source"));
    row().toggleTargetDropdown();
    row().targetDropdown()->setQuery(QStringLiteral("an"));
    screenshot(QStringLiteral("dropdown-target-search"));
    row().targetDropdown()->setQuery(QStringLiteral("xyzzy"));
    screenshot(QStringLiteral("dropdown-target-nothing-found"));
    // The second toggle closes the target dropdown, so that the tone popover is pictured without
    // it.
    row().toggleTargetDropdown();
    view->inputCard()->toggleTonePopover();
    screenshot(QStringLiteral("dropdown-tone"));
}

// Saves three states, six pictures: the menu alone, then its submenu before and after there are
// recent translations.
TEST_F(PopupMenusScreenshots, Menus)
{
    row().toggleAppMenu();
    screenshot(QStringLiteral("app-menu"));
    row().setRecentSubmenuOpen(true);
    screenshot(QStringLiteral("app-menu-no-recent"));
    // Closed while the translations are set, so the menu is opened afresh with the list already
    // filled.
    row().closeAppMenu();
    // One moment serves all entries. They lie 90 seconds, 3 hours (3 * 3600 seconds) and 2 days
    // before it, so their ages stay the same whenever the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    vm().setRecentTranslations({
        {QUuid::createUuid(), QStringLiteral("Good morning"), QStringLiteral("Guten Morgen"), QStringLiteral("en"),
         QStringLiteral("de"), now.addSecs(-90)},
        {QUuid::createUuid(),
         QStringLiteral("A rather long sentence that does not fit on one line of the submenu at all"),
         QStringLiteral("..."), QStringLiteral("en"), QStringLiteral("fr"), now.addSecs(-3 * 3600)},
        {QUuid::createUuid(), QStringLiteral("Danke schön"), QStringLiteral("Thank you"), QStringLiteral("de"),
         QStringLiteral("en"), now.addDays(-2)},
    });
    row().toggleAppMenu();
    row().setRecentSubmenuOpen(true);
    screenshot(QStringLiteral("app-menu-recent"));
}

} // namespace
