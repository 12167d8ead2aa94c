/*
 * Builds a fixed row of two tinted cards under a caption. The constructor walks one local array of
 * notes and, for each, stores the title and the detail and adds the card, so the lists that
 * titles() and details() return match the cards by index. Nothing changes them afterwards.
 */
#include "Quillbox/settings/Mac_CheckerPrivacyView.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"
#include "Quillbox/settings/SettingsCard.h"
#include "Quillbox/settings/SettingsIconTile.h"
#include "Quillbox/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillbox {

namespace {

struct Note {
    QString symbol;
    QColor tint;
    QString title;
    QString detail;
};

// One note: its icon tile beside the title and the detail, on a faint wash of its tint.
SettingsCard *noteCard(const Note &note, QWidget *parent)
{
    // The tint is copied into the function, because the card outlives the note, which is local to
    // the constructor.
    auto *card = new SettingsCard(
        8, [tint = note.tint](ColorScheme) { return withOpacity(tint, 0.08); }, parent);
    // Ignoring the width hint keeps a longer text from claiming more room, so the equal stretch
    // decides alone: on a page 448 wide, 40 of margins and 8 of spacing leave 200 for each card.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(new SettingsIconTile({.symbol = note.symbol, .tint = note.tint}, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsText(note.title, Fonts::system(12.5, FontWeight::medium), Palette::textPrimary()));
    texts->addWidget(settingsText(note.detail, Fonts::system(11.5), Palette::textSecondary()));
    // Takes up the spare height when the other card is taller, so the texts stay at the top beside
    // the icon.
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return card;
}

} // namespace

Mac_CheckerPrivacyView::Mac_CheckerPrivacyView(QWidget *parent)
    : QWidget(parent)
{
    // A note holds a plain colour, so the adaptive accent is resolved for the scheme in force at
    // construction.
    const ColorScheme scheme = Appearance::current();
    // Sentences do go to the gateway to be checked; what the servers never do is keep them.
    const Note notes[] = {
        {QStringLiteral("checkmark.shield.fill"), Palette::brandGreen(), tr("Sensitive fields are skipped"),
         tr("Credit card numbers, CVV, passwords and similar fields are automatically disabled and never read.")},
        {QStringLiteral("icloud.slash.fill"), Palette::accent().resolve(scheme), tr("Nothing stored on servers"),
         tr("Text is sent only to be checked and is never stored on our servers.")},
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Mac_SettingsSectionLabel(tr("Privacy"), nullptr, this));
    auto *cards = new QHBoxLayout;
    cards->setContentsMargins(20, 2, 20, 4);
    cards->setSpacing(8);
    for (const Note &note : notes) {
        m_titles.append(note.title);
        m_details.append(note.detail);
        cards->addWidget(noteCard(note, this), 1);
    }
    layout->addLayout(cards);
}

QStringList Mac_CheckerPrivacyView::titles() const
{
    return m_titles;
}

QStringList Mac_CheckerPrivacyView::details() const
{
    return m_details;
}

} // namespace quillbox
