/*
 * Opens the popup's language and tone dropdowns and its app menu, grabs the window in light and
 * dark, and checks the pixels before and after saving them. Most steps go through screenshot(),
 * which settles the animations, checks that the surfaces are opaque, compares the schemes and can
 * try a row's hover look. The keyboard test takes its own pairs of pictures, one before and one
 * after a key or focus change, and compares regions of them. Coordinates are in the window's units
 * and are multiplied by the device pixel ratio before they are used on a picture.
 */
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Mac_DropdownPanel.h"
#include "Quillbox/design/Mac_DropdownRow.h"
#include "Quillbox/design/Mac_DropdownSearchRow.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/translator/ui/Mac_AppMenuPopover.h"
#include "Quillbox/translator/ui/Mac_AppMenuRow.h"
#include "Quillbox/translator/ui/Mac_InputCardView.h"
#include "Quillbox/translator/ui/Mac_LanguageDropdown.h"
#include "Quillbox/translator/ui/Mac_LanguageSelectorRow.h"
#include "Quillbox/translator/ui/Mac_MenuSurface.h"
#include "Quillbox/translator/ui/Mac_ToneDropdown.h"
#include "support/BackdropShowThrough.h"
#include "support/SpinUntil.h"
#include "tests/translator/ui/PopupFixture.h"
#include "tests/translator/ui/PopupTesting.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextEdit>

#include <functional>

// The popup's dropdowns and menus as the user sees them, light and dark, at the device pixel
// ratio the program runs at (this file is also built into a program that runs at ratio 2).

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

// Adds to the popup a text to translate, a few used languages and the pixel checks that the tests
// below share.
class PopupMenusScreenshots : public PopupFixture
{
protected:
    PopupMenusScreenshots()
    {
        vm().setTranslatedText(
            TranslatedText(TranslatedText::SourceWord(QStringLiteral("Good morning"), QStringLiteral("en")),
                           TranslatedText::TargetWord(QString(), QStringLiteral("de"))));
        // German is recorded three times, English twice and French once, so no two of them tie in
        // the number of uses.
        for (const auto &[name, code, uses] :
             {std::tuple("German", "de", 3), std::tuple("English", "en", 2), std::tuple("French", "fr", 1)}) {
            for (int i = 0; i < uses; ++i)
                store.recordUse(QString::fromLatin1(name), QString::fromLatin1(code));
        }
        window->show();
        // Until the layout has run, the pill has no width, and positions taken from the widgets
        // would mean nothing.
        spinUntil([&] { return row().sourcePill()->width() > 0; });
    }
    // The forced scheme outlives the fixture, so it is cleared for the tests that follow in the
    // same process.
    ~PopupMenusScreenshots() override { Appearance::setForcedColorScheme(std::nullopt); }

    Mac_LanguageSelectorRow &row() { return *view->languageSelectorRow(); }

    // The open dropdowns and menus.
    QList<QWidget *> openSurfaces() const
    {
        QList<QWidget *> surfaces;
        for (QWidget *panel : window->findChildren<Mac_DropdownPanel *>())
            surfaces.append(panel);
        for (QWidget *menu : window->findChildren<Mac_MenuSurface *>())
            surfaces.append(menu);
        // findChildren also returns hidden widgets, such as a surface that was closed but not yet
        // deleted; these would have nothing on the picture to check.
        surfaces.removeIf([](const QWidget *surface) { return !surface->isVisible(); });
        return surfaces;
    }

    // Nothing blurs what lies under an open dropdown or menu, so the popup's content, text
    // included, must not show through it.
    void expectOpaqueSurfaces()
    {
        for (QWidget *surface : openSurfaces())
            EXPECT_LE(backdropShowThrough(surface, int(Mac_MenuSurface::cornerRadius)), 2 / 255.0)
                << surface->metaObject()->className();
    }

    // Each open surface takes the dark scheme's colours of its own.
    void expectSurfacesInTheirScheme(const QImage &light, const QImage &dark)
    {
        const qreal ratio = dark.devicePixelRatio();
        for (QWidget *surface : openSurfaces()) {
            // From the window's units to pixels: a surface at (10, 20) of 100 by 50 is, at ratio
            // 2, the area at (20, 40) of 200 by 100.
            const QRect inPicture(surface->mapTo(window.get(), QPoint(0, 0)) * ratio, surface->size() * ratio);
            // More than half of the area has to differ, so a change of the text colour alone is
            // hardly enough; the surface's background has to change too.
            EXPECT_GT(differingShare(light, dark, inPicture), 0.5)
                << surface->metaObject()->className() << " looks alike in both schemes";
        }
    }

    // The row under the pointer takes its hover look, and no other row of its surface changes.
    void expectHoverShows(QAbstractButton *row, const QImage &still)
    {
        const qreal ratio = still.devicePixelRatio();
        // What shows of the widget, a row scrolled partly out of sight included.
        const auto inPicture = [&](const QWidget *widget) {
            // For a row of 200 by 30 whose upper 20 are scrolled away this is (0, 20) with 200 by
            // 10. Comparing the full rectangle would take in whatever is drawn where the row is
            // cut off.
            const QRect shown = widget->visibleRegion().boundingRect();
            return QRect(widget->mapTo(window.get(), shown.topLeft()) * ratio, shown.size() * ratio);
        };
        // The event is made by hand, so the real pointer need not move. It wants the same point
        // three times: in the row, in the window and on the screen.
        QEnterEvent enter(QPointF(4, 4), row->mapTo(window.get(), QPointF(4, 4)), row->mapToGlobal(QPointF(4, 4)));
        QCoreApplication::sendEvent(row, &enter);
        const QImage hovered = window->grab().toImage();
        // Sent before anything is checked, so the row is back to its normal look whatever the
        // result.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(row, &leave);
        EXPECT_GT(differingShare(still, hovered, inPicture(row)), 0.3)
            << "\"" << row->text().toStdString() << "\" looks the same under the pointer";
        for (const QAbstractButton *other : row->parentWidget()->findChildren<QAbstractButton *>()) {
            // Rows out of sight have no pixels, and buttons without text are not rows to compare.
            if (other != row && !other->visibleRegion().isEmpty() && !other->text().isEmpty()) {
                // Exactly none: a single changed pixel in another row means that the hover look
                // spilled over.
                EXPECT_EQ(differingShare(still, hovered, inPicture(other)), 0) << other->text().toStdString();
            }
        }
    }

    // The popup over a plain desktop colour, to build/screenshots/popup/<name>[@2x]-<scheme>.png: its
    // texts whole, one saying `says`, each scheme in its colours, the surfaces opaque and, with
    // `hovered`, the hover look of the row it finds (a change of scheme may rebuild the rows).
    void screenshot(const QString &name, const QString &says, const std::function<QAbstractButton *()> &hovered = {})
    {
        const qreal ratio = window->devicePixelRatioF();
        // Empty in the first round; the light popup is put here at its end for the dark round to
        // compare with.
        QImage light;
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            showInScheme(window.get(), scheme);
            // Drawn once, so the pills' chevrons start turning; then they finish and the search
            // field takes the focus.
            window->grab();
            // The condition never holds, so this lets the event loop run for the full 300 ms.
            spinUntil([] { return false; }, 300ms);
            // Grabbed without a desktop behind it. This one goes into the comparisons, while the
            // copy over a plain colour is what gets saved.
            const QImage popup = window->grab().toImage();
            EXPECT_EQ(popup.devicePixelRatio(), ratio);
            // Has to run while the surfaces are open, since it looks them up itself.
            expectOpaqueSurfaces();
            QImage shot(popup.size(), QImage::Format_ARGB32_Premultiplied);
            shot.setDevicePixelRatio(popup.devicePixelRatio());
            shot.fill(scheme == ColorScheme::dark ? QColor(40, 44, 52) : QColor(214, 220, 228));
            QPainter painter(&shot);
            painter.drawImage(0, 0, popup);
            // Painting has to be finished before the picture is saved and examined.
            painter.end();
            const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/popup");
            QDir().mkpath(folder);
            const QString file = folder + QLatin1Char('/') + name + (ratio > 1 ? QStringLiteral("@2x") : QString())
                + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
            expectPopupPicture(*window, {view}, shot, says, popup, scheme == ColorScheme::dark ? &light : nullptr);
            if (scheme == ColorScheme::dark)
                expectSurfacesInTheirScheme(light, popup);
            // Comes after the comparisons; any earlier, the dark popup would be compared with
            // itself.
            light = popup;
            if (hovered) {
                QAbstractButton *row = hovered();
                // A finder that comes back empty ends the screenshot here, before a null row is
                // used.
                ASSERT_TRUE(row);
                expectHoverShows(row, popup);
            }
        }
    }

    // The first row in sight of the open language dropdown that is not the current choice.
    QAbstractButton *languageRow()
    {
        // Null if no dropdown is open or no such row is in sight, which the caller reports as a
        // failure.
        for (Mac_DropdownRow *row : window->findChildren<Mac_DropdownRow *>()) {
            if (!row->visibleRegion().isEmpty() && !row->isActive())
                return row;
        }
        return nullptr;
    }
};

// Where the keyboard is shows, light and dark: a focused button's ring, the menu entry and the
// dropdown row the arrows moved to; nothing else of the popup changes with it.
TEST_F(PopupMenusScreenshots, TheKeyboardsPlaceIsDrawn)
{
    const qreal ratio = window->devicePixelRatioF();
    // The visible part of a widget in pixels of the grabbed picture, as in expectHoverShows().
    const auto inPicture = [&](const QWidget *widget) {
        const QRect shown = widget->visibleRegion().boundingRect();
        return QRect(widget->mapTo(window.get(), shown.topLeft()) * ratio, shown.size() * ratio);
    };
    const auto save = [&](const QString &name, ColorScheme scheme) {
        const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/popup");
        QDir().mkpath(folder);
        const QString file = folder + QLatin1Char('/') + name + (ratio > 1 ? QStringLiteral("@2x") : QString())
            + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        EXPECT_TRUE(window->grab().toImage().save(file)) << file.toStdString();
    };
    // Sends the key straight to the given widget. The press alone moves the place; no release is
    // needed.
    const auto pressDown = [](QWidget *focus) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &down);
    };
    window->activateWindow();
    // A widget has the keyboard focus only in an active window, so without this the focus checks
    // below could not hold.
    ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow(); }));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        showInScheme(window.get(), scheme);
        // Puts the keyboard in a known place away from the buttons, so the picture to compare with
        // has no ring on them, in the second round as well.
        view->inputCard()->editor()->setFocus();
        ASSERT_TRUE(spinUntil([&] { return view->inputCard()->editor()->hasFocus(); }));
        // The pills' chevrons finish turning first.
        spinUntil([] { return false; }, 300ms);

        const QImage still = window->grab().toImage();
        // The reason given is the one a Tab press would give, so the focus counts as coming from
        // the keyboard and not from a click.
        row().swapButton()->setFocus(Qt::TabFocusReason);
        // The ring eases in.
        spinUntil([] { return false; }, 300ms);
        const QImage ring = window->grab().toImage();
        save(QStringLiteral("focus-swap-button"), scheme);
        // A ring covers just the edge of the button, hence a far lower share than the 0.3 asked of
        // a highlighted row.
        EXPECT_GT(differingShare(still, ring, inPicture(row().swapButton())), 0.05) << "the focused button's ring";
        EXPECT_EQ(differingShare(still, ring, inPicture(row().appMenuButton())), 0);

        row().toggleAppMenu();
        ASSERT_TRUE(row().appMenu());
        spinUntil([] { return false; }, 300ms);
        // Taken with the menu already open, so that its opening does not count as a change.
        const QImage menu = window->grab().toImage();
        pressDown(QApplication::focusWidget());
        // The focus widget is asked for again, because the first press may have moved it.
        pressDown(QApplication::focusWidget());
        const QImage library = window->grab().toImage();
        save(QStringLiteral("focus-app-menu-library"), scheme);
        EXPECT_GT(differingShare(menu, library, inPicture(row().appMenu()->libraryRow())), 0.3)
            << "the entry the keyboard is on";
        // The entry next in question looks as it did before the two presses, so no highlight is
        // left on it.
        EXPECT_EQ(differingShare(menu, library, inPicture(row().appMenu()->settingsRow())), 0);
        // Closed before the dropdown opens, so its pixels are not in the next pair of pictures.
        row().closeAppMenu();

        row().toggleTargetDropdown();
        Mac_LanguageDropdown *dropdown = row().targetDropdown();
        ASSERT_TRUE(dropdown);
        // The search field gets the focus after the dropdown has opened, so the key has to wait
        // for it.
        ASSERT_TRUE(spinUntil([&] { return dropdown->searchRow()->field()->hasFocus(); }));
        spinUntil([] { return false; }, 300ms);
        const QImage list = window->grab().toImage();
        pressDown(dropdown->searchRow()->field());
        // The key goes to the search field, and the dropdown marks a row in answer. Without a
        // marked row there would be nothing to measure below.
        ASSERT_TRUE(dropdown->highlightedRow());
        const QImage highlighted = window->grab().toImage();
        save(QStringLiteral("focus-dropdown-row"), scheme);
        EXPECT_GT(differingShare(list, highlighted, inPicture(dropdown->highlightedRow())), 0.3)
            << "the row the arrows moved to";
        // Closes the dropdown, after which the pointer to it is not used again.
        row().toggleTargetDropdown();

        // The tone list opened from its pill by the keyboard, which is on the chosen tone and then one below.
        view->inputCard()->tonePill()->setFocus(Qt::TabFocusReason);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(view->inputCard()->tonePill(), &space);
        // A button acts when the space bar is let go, so the press alone would not open the list.
        QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(view->inputCard()->tonePill(), &spaceUp);
        Mac_ToneDropdown *tones = view->toneDropdown();
        ASSERT_TRUE(tones);
        spinUntil([] { return false; }, 300ms);
        const QImage chosen = window->grab().toImage();
        ASSERT_EQ(QApplication::focusWidget(), tones->rows().first());
        pressDown(QApplication::focusWidget());
        // One press leads from the first row to the last, so this expects a list of two tones; a
        // third one would need another press here.
        ASSERT_EQ(QApplication::focusWidget(), tones->rows().last());
        const QImage below = window->grab().toImage();
        save(QStringLiteral("focus-tone-dropdown"), scheme);
        EXPECT_GT(differingShare(chosen, below, inPicture(tones->rows().last())), 0.3) << "the tone the keyboard is on";
        // The row left behind has to change as much as the one reached, which shows that the
        // highlight moved and was not merely added.
        EXPECT_GT(differingShare(chosen, below, inPicture(tones->rows().first())), 0.3) << "the tone it left";
        // Closes the list, so the round for the dark scheme starts from the same popup.
        view->inputCard()->toggleTonePopover();
    }
}

TEST_F(PopupMenusScreenshots, Dropdowns)
{
    row().toggleSourceDropdown();
    screenshot(QStringLiteral("dropdown-source"), QStringLiteral("German"), [this] { return languageRow(); });
    row().toggleTargetDropdown();
    // "an" is part of "German", so that row stays in the list to be found in the picture.
    row().targetDropdown()->setQuery(QStringLiteral("an"));
    screenshot(QStringLiteral("dropdown-target-search"), QStringLiteral("German"), [this] { return languageRow(); });
    row().targetDropdown()->setQuery(QStringLiteral("xyzzy"));
    // No row is left to point at, so no hover look is asked for.
    screenshot(QStringLiteral("dropdown-target-nothing-found"), QStringLiteral("No languages found"));
    // The target dropdown is closed before the tone list opens, so the last picture shows the tone
    // list without it.
    row().toggleTargetDropdown();
    view->inputCard()->toggleTonePopover();
    screenshot(QStringLiteral("dropdown-tone"), QStringLiteral("Official"));
}

TEST_F(PopupMenusScreenshots, Menus)
{
    row().toggleAppMenu();
    screenshot(QStringLiteral("app-menu"), QStringLiteral("Recent translations"), [this]() -> QAbstractButton * {
        // Looked up at the time of the call, since the menu may be another object after a change
        // of scheme. Without a menu it gives null, which screenshot() asserts on.
        auto *menu = window->findChild<Mac_AppMenuPopover *>();
        return menu ? menu->settingsRow() : nullptr;
    });
    // Opened before any translation is recorded, so the submenu shows its line for an empty list.
    row().setRecentSubmenuOpen(true);
    screenshot(QStringLiteral("app-menu-no-recent"), QStringLiteral("No recent translations"));
    row().closeAppMenu();
    // One moment for all three entries, so their ages are exactly 90 seconds, three hours and two
    // days apart from it.
    const QDateTime now = QDateTime::currentDateTime();
    // Given newest first, with three different ages and one text too long for its line, so the
    // picture shows how the submenu cuts it.
    vm().setRecentTranslations({
        {QUuid::createUuid(), QStringLiteral("Good morning"), QStringLiteral("Guten Morgen"), QStringLiteral("en"),
         QStringLiteral("de"), now.addSecs(-90)},
        {QUuid::createUuid(),
         QStringLiteral("A rather long sentence that does not fit on one line of the submenu at all"),
         QStringLiteral("..."), QStringLiteral("en"), QStringLiteral("fr"), now.addSecs(-3 * 3600)},
        {QUuid::createUuid(), QStringLiteral("Danke schön"), QStringLiteral("Thank you"), QStringLiteral("de"),
         QStringLiteral("en"), now.addDays(-2)},
    });
    // The menu was closed before the list changed and is opened afresh, so it is built from the
    // new entries.
    row().toggleAppMenu();
    row().setRecentSubmenuOpen(true);
    screenshot(QStringLiteral("app-menu-recent"), QStringLiteral("Danke schön"));
}

} // namespace
