/*
 * Lays out a centred card with an icon, two lines of text and the sign-in options. The widget is
 * larger than the card it shows: cardRect() gives the base class the inner rectangle, and the
 * constructor's layout margins count from the widget's edge. Both use the same outer constants, so
 * card and contents move together when these change.
 */
#include "Quillbox/settings/Mac_CheckerSignInPrompt.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/settings/Mac_SignInOptionsView.h"
#include "Quillbox/settings/SettingsIconTile.h"
#include "Quillbox/settings/SettingsText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillbox {

namespace {
constexpr int outerHorizontal = 20;
constexpr int outerVertical = 12;
constexpr qreal cornerRadius = 12;
constexpr int maximumButtonWidth = 280;
} // namespace

Mac_CheckerSignInPrompt::Mac_CheckerSignInPrompt(QWidget *parent)
    : SettingsCard(
        cornerRadius, [](ColorScheme scheme) { return withOpacity(Palette::textPrimary().resolve(scheme), 0.03); },
        parent)
    , m_signIn(new Mac_SignInOptionsView)
{
    const ColorScheme scheme = Appearance::current();
    auto *layout = new QVBoxLayout(this);
    // The margins are the room outside the card plus the padding inside it: 20 + 24 = 44 at the
    // sides and 12 + 28 = 40 above and below.
    layout->setContentsMargins(outerHorizontal + 24, outerVertical + 28, outerHorizontal + 24, outerVertical + 28);
    layout->setSpacing(12);
    layout->addWidget(new SettingsIconTile({.symbol = QStringLiteral("pencil.line"),
                                            .pointSize = 22,
                                            .tint = Palette::accent().resolve(scheme),
                                            .side = 52,
                                            .cornerRadius = 14,
                                            .fillOpacity = 0.12},
                                           this),
                      0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = settingsText(tr("Sign in to use the writing assistant"), Fonts::system(15, FontWeight::semibold),
                                 Palette::textPrimary());
    QLabel *explanation
        = settingsText(tr("Grammar & spelling checks, custom rules and your word library require a Quillbox account."),
                       Fonts::system(12), Palette::textSecondary());
    // The alignment centres the text within each label; the labels themselves take the column's
    // full width.
    for (QLabel *label : {title, explanation}) {
        label->setAlignment(Qt::AlignHCenter);
        texts->addWidget(label);
    }
    layout->addLayout(texts);
    // Adds to the layout's spacing of 12, which leaves 14 between the texts and the button.
    layout->addSpacing(2);
    // The view was created without a parent in the initializer list; from here on the card owns
    // it.
    m_signIn->setParent(this);
    // The settings window is never narrower than the button's full width.
    m_signIn->setFixedWidth(maximumButtonWidth);
    layout->addWidget(m_signIn, 0, Qt::AlignHCenter);
}

// In a widget of 400 by 300 the card starts at (20, 12) and measures 360 by 276.
QRectF Mac_CheckerSignInPrompt::cardRect() const
{
    return QRectF(rect()).adjusted(outerHorizontal, outerVertical, -outerHorizontal, -outerVertical);
}

} // namespace quillbox
