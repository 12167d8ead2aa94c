/*
 * Lays the page out from top to bottom: caption, note, entry row, then either the empty text or
 * the outlined list. A typed word or a click on a trash button goes to the store, and the page
 * changes only when the store signals back, which runs showWords. That method rebuilds the rows
 * from the store's list and keeps m_shownWords and m_listLayout in the same order, so an index
 * into one is an index into the other. The state of the "Add" button is worked out anew after a
 * text change, a sign-in change and each rebuild.
 */
#include "Quillbox/settings/Mac_CheckerIgnoreWordsView.h"

#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"
#include "Quillbox/settings/SettingsCard.h"
#include "Quillbox/settings/SettingsFilledButtonStyle.h"
#include "Quillbox/settings/SettingsText.h"
#include "Quillbox/settings/SettingsTextField.h"
#include "Quillbox/settings/SettingsTrashButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// The outline around the rows and the hairlines between them.
class OutlinedList : public SettingsCard
{
public:
    OutlinedList()
        : SettingsCard(8, {})
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The card paints first, so the hairlines land on top of it.
        SettingsCard::paintEvent(event);
        QPainter painter(this);
        const QColor hairline = Palette::hairlineStroke().resolve(Appearance::of(this));
        // The children also include the list's layout, which the cast below turns into null and
        // skips.
        const QObjectList rows = children();
        for (const QObject *child : rows) {
            // Rows that showWords has hidden stay children until they are deleted, hence the
            // visibility test. The last row gets no line: with three rows of 40 in a list 120 high
            // the bottoms are 39, 79 and 119, so lines go at 40 and 80, while 119 is not below
            // 118.
            const auto *row = qobject_cast<const QWidget *>(child);
            if (row && row->isVisibleTo(this) && row->geometry().bottom() < height() - 2)
                painter.fillRect(QRectF(0, row->geometry().bottom() + 1, width(), 1), hairline);
        }
    }
};

} // namespace

// The layout in m_listLayout is installed on m_list as it is made, so m_list has to stay declared
// before it in the class.
Mac_CheckerIgnoreWordsView::Mac_CheckerIgnoreWordsView(Mac_CheckerIgnoreWordsStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_field(new SettingsTextField(
          {.placeholder = tr("Add a word…"), .maximumLength = Mac_CheckerIgnoreWordsStore::maximumWordLength}))
    , m_add(new StyledButton(SettingsFilledButtonStyle(32), ButtonLabel().text(tr("Add"))))
    , m_emptyText(settingsText(tr("No words in your library yet."), Fonts::system(12), Palette::textSecondary()))
    , m_list(new OutlinedList)
    , m_listLayout(new QVBoxLayout(m_list))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Mac_SettingsSectionLabel(tr("Library"), nullptr, this));

    QFont noteFont = Fonts::system(11.5);
    noteFont.setItalic(true);
    QLabel *note = settingsText(tr("Words in your library are always considered correct by the spelling checker."),
                                noteFont, Palette::textSecondary(), 1.0, this);
    note->setContentsMargins(20, 0, 20, 8);
    layout->addWidget(note);

    layout->addLayout(addField());

    m_emptyText->setParent(this);
    m_emptyText->setContentsMargins(20, 6, 20, 6);
    layout->addWidget(m_emptyText);
    layout->addLayout(wordList());

    connect(m_field, &SettingsTextField::textChanged, this, &Mac_CheckerIgnoreWordsView::updateAddButton);
    // Return does not depend on the button being enabled, so submitWord makes its own checks.
    connect(m_field, &SettingsTextField::returnPressed, this, &Mac_CheckerIgnoreWordsView::submitWord);
    connect(m_add, &QAbstractButton::clicked, this, &Mac_CheckerIgnoreWordsView::submitWord);
    connect(&m_store, &Mac_CheckerIgnoreWordsStore::wordsChanged, this, &Mac_CheckerIgnoreWordsView::showWords);
    connect(&m_store, &Mac_CheckerIgnoreWordsStore::isSignedInChanged, this,
            &Mac_CheckerIgnoreWordsView::updateAddButton);
    // The signals tell only of changes, so the first list and the first button state are set here,
    // once all widgets exist.
    showWords();
}

// The field for a new word beside the "Add" button.
QLayout *Mac_CheckerIgnoreWordsView::addField()
{
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(20, 0, 20, 4);
    addRow->setSpacing(8);
    // The stretch gives the field all the spare width; the button keeps its own.
    addRow->addWidget(m_field, 1);
    addRow->addWidget(m_add);
    return addRow;
}

// The outlined list the rows go in, inset from the page's edges.
QLayout *Mac_CheckerIgnoreWordsView::wordList()
{
    auto *listFrame = new QVBoxLayout;
    listFrame->setContentsMargins(20, 6, 20, 0);
    m_list->setParent(this);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    listFrame->addWidget(m_list);
    return listFrame;
}

QString Mac_CheckerIgnoreWordsView::newWord() const
{
    return m_field->text();
}

void Mac_CheckerIgnoreWordsView::setNewWord(const QString &word)
{
    m_field->setText(word);
}

bool Mac_CheckerIgnoreWordsView::canSubmit() const
{
    // Trimming serves the test only: "  a " counts as a word, three blanks do not.
    return m_store.canAdd() && !trimmedWhiteSpaceAndLineBreaks(newWord()).isEmpty();
}

void Mac_CheckerIgnoreWordsView::submitWord()
{
    if (!m_store.isSignedIn() || m_store.words().size() >= Mac_CheckerIgnoreWordsStore::maximumWords)
        return;
    if (trimmedWhiteSpaceAndLineBreaks(newWord()).isEmpty())
        return;
    // The word is read out of the field, so the field may be emptied only after the hand-over.
    m_store.add(newWord());
    setNewWord(QString());
}

void Mac_CheckerIgnoreWordsView::removeWord(const QString &word)
{
    // The row is left alone here; it goes when wordsChanged leads to showWords.
    m_store.remove(word);
}

QStringList Mac_CheckerIgnoreWordsView::shownWords() const
{
    return m_shownWords;
}

bool Mac_CheckerIgnoreWordsView::showsEmptyText() const
{
    // Reads the label's own hidden flag, so the answer also holds while the page itself is not on
    // screen.
    return !m_emptyText->isHidden();
}

StyledButton *Mac_CheckerIgnoreWordsView::removeButton(const QString &word) const
{
    const qsizetype index = m_shownWords.indexOf(word);
    if (index < 0)
        return nullptr;
    // Row and word share their index, and the trash button is the only StyledButton that wordRow
    // puts in a row.
    return m_listLayout->itemAt(int(index))->widget()->findChild<StyledButton *>();
}

void Mac_CheckerIgnoreWordsView::showWords()
{
    m_shownWords = m_store.words();
    // The store may answer from inside a row's own click: the rows go once that has returned.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // Hiding takes the old row off the screen at once, while its deletion waits for the event
        // loop.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt gives up ownership of the item, and deleting the item does not delete its widget,
        // so each needs its own removal.
        delete item;
    }
    for (const QString &word : std::as_const(m_shownWords)) {
        QWidget *row = wordRow(word);
        m_listLayout->addWidget(row);
        // A row made while the list is on screen would otherwise appear only a turn later.
        row->show();
    }
    // Exactly one of the empty text and the list is shown, so an empty library leaves no bare
    // outline.
    m_emptyText->setHidden(!m_shownWords.isEmpty());
    m_list->setHidden(m_shownWords.isEmpty());
    // A longer or shorter list can change whether there is room for another word.
    updateAddButton();
}

// The word and its trash button.
QWidget *Mac_CheckerIgnoreWordsView::wordRow(const QString &word)
{
    auto *row = new QWidget(m_list);
    row->setMinimumHeight(40);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 0, 12, 0);
    rowLayout->setSpacing(8);
    QLabel *label = settingsText(word, Fonts::system(13, FontWeight::medium), Palette::textPrimary(), 1.0, row);
    label->setWordWrap(false);
    rowLayout->addWidget(label, 1);
    StyledButton *trash = settingsTrashButton(tr("Remove %1").arg(word), row);
    rowLayout->addWidget(trash);
    // The word is captured by value, because the parameter refers to an entry of m_shownWords,
    // which the next rebuild replaces.
    connect(trash, &QAbstractButton::clicked, this, [this, word] { removeWord(word); });
    return row;
}

void Mac_CheckerIgnoreWordsView::updateAddButton()
{
    m_add->setEnabled(canSubmit());
}

} // namespace quillbox
