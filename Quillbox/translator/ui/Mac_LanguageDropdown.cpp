/*
 * Shows a search field over a scrolling list of languages and remakes the whole list when the
 * query or the recent-language store changes. The list's layout is the record of which rows are on
 * show: the arrow keys and the single-match check read them back from it, and each row keeps its
 * language code as its object name. A choice, by mouse or Return, runs through the row's click to
 * pick(), which writes the code, clears the query and then signals the host. Filtering and sorting
 * use translated names, so both depend on the interface language.
 */
#include "Quillbox/translator/ui/Mac_LanguageDropdown.h"

#include "Quillbox/core/LanguageTable.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_DropdownDivider.h"
#include "Quillbox/design/Mac_DropdownRow.h"
#include "Quillbox/design/Mac_DropdownSearchRow.h"
#include "Quillbox/design/Mac_DropdownSectionHeader.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SecondaryTextLabel.h"
#include "Quillbox/design/ThinScrollBar.h"
#include "Quillbox/store/RecentLanguageStore.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbox {

namespace {

// The query must be trimmed already; an empty one lets every name through. The translated name is
// searched, so the user types what the row shows and not the table's own name.
bool matches(const QString &name, const QString &trimmedQuery)
{
    return trimmedQuery.isEmpty()
        || Mac_LanguageDropdown::displayName(name).contains(trimmedQuery, Qt::CaseInsensitive);
}

} // namespace

// m_listLayout is unset until the list widget is made, and rebuild() uses it. So the initial query
// goes in before queryChanged is connected, and rebuild() is called once by hand near the end.
Mac_LanguageDropdown::Mac_LanguageDropdown(RecentLanguageStore *recentLanguages, Code code, QRectF triggerFrame,
                                           const QString &query, QWidget *parent)
    : Mac_DropdownPanel(panelWidth, triggerFrame, new QWidget, parent)
    , m_store(recentLanguages)
    , m_code(std::move(code))
    , m_searchRow(new Mac_DropdownSearchRow(tr("Search language")))
    , m_scroll(new QScrollArea)
{
    setAccessibleName(tr("Languages"));
    // The content widget was created in the base class's initialiser and is fetched back as the
    // first item of the panel's layout.
    QWidget *content = layout()->itemAt(0)->widget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_searchRow->setQuery(query);
    m_searchRow->field()->setAccessibleName(tr("Search language"));
    column->addWidget(m_searchRow);
    column->addWidget(new Mac_DropdownDivider);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The keyboard stays in the search field; the list scrolls to the highlighted row.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFixedHeight(listHeight);
    m_scroll->verticalScrollBar()->setStyleSheet(ThinScrollBar::styleSheet(Appearance::of(this)));
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 4, 0, 4);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(list);
    // QScrollArea::setWidget turns auto fill on for the widget it takes, so it is switched off
    // again here; otherwise the list would paint its own background over the panel.
    list->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    connect(m_searchRow, &Mac_DropdownSearchRow::queryChanged, this, &Mac_LanguageDropdown::rebuild);
    if (m_store)
        connect(m_store.data(), &RecentLanguageStore::changed, this, &Mac_LanguageDropdown::rebuild);
    rebuild();
    // The panel measured its content before it was filled.
    content->updateGeometry();
    fitContentHeight();
}

Mac_LanguageDropdown::~Mac_LanguageDropdown() = default;

// The scroll bar's style sheet is made for the appearance of the moment, so it has to be made
// again when the palette changes.
void Mac_LanguageDropdown::changeEvent(QEvent *event)
{
    Mac_DropdownPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_scroll->verticalScrollBar()->setStyleSheet(ThinScrollBar::styleSheet(Appearance::of(this)));
}

void Mac_LanguageDropdown::keyPressEvent(QKeyEvent *event)
{
    // What the search field leaves: the arrows and Return.
    const QList<Mac_DropdownRow *> shown = rows();
    // With nothing highlighted this is -1, and both arrows then land on the first row: Down gives
    // min(-1 + 1, size - 1) = 0, Up gives max(-2, 0) = 0. At the ends the highlight stays put:
    // with 3 rows and current 2, Down gives min(3, 2) = 2.
    const qsizetype current = shown.indexOf(m_highlighted.data());
    switch (event->key()) {
    case Qt::Key_Down:
        if (!shown.isEmpty())
            highlight(shown.at(std::min(current + 1, shown.size() - 1)));
        return;
    case Qt::Key_Up:
        if (!shown.isEmpty())
            highlight(shown.at(std::max<qsizetype>(current - 1, 0)));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The click ends in pick(), where the host may delete this dropdown, so no member may be
        // used after it.
        if (m_highlighted)
            m_highlighted->click();
        return;
    default:
        Mac_DropdownPanel::keyPressEvent(event);
    }
}

Mac_DropdownRow *Mac_LanguageDropdown::highlightedRow() const
{
    return m_highlighted;
}

// Reads the layout and not the list widget's children, because rows replaced by a rebuild remain
// children until their deferred deletion runs.
QList<Mac_DropdownRow *> Mac_LanguageDropdown::rows() const
{
    QList<Mac_DropdownRow *> shown;
    for (QWidget *entry : listEntries()) {
        if (auto *row = qobject_cast<Mac_DropdownRow *>(entry))
            shown.append(row);
    }
    return shown;
}

// Takes the mark off the old row before marking the new one, so one row at most is marked; null
// just clears. A row deleted in the meantime reads as null through the QPointer.
void Mac_LanguageDropdown::highlight(Mac_DropdownRow *row)
{
    if (m_highlighted)
        m_highlighted->setHighlighted(false);
    m_highlighted = row;
    if (!row)
        return;
    row->setHighlighted(true);
    m_scroll->ensureWidgetVisible(row, 0, 0);
}

QString Mac_LanguageDropdown::displayName(const QString &name)
{
    // translate() gives back its source text when there is no entry, which makes the name itself
    // the fallback.
    return QCoreApplication::translate("Language", name.toUtf8().constData());
}

QList<Mac_RecentLanguage> Mac_LanguageDropdown::filteredRecentLanguages(const QList<Mac_RecentLanguage> &recent,
                                                                        const QString &query)
{
    const QString trimmed = query.trimmed();
    QList<Mac_RecentLanguage> shown;
    std::copy_if(recent.begin(), recent.end(), std::back_inserter(shown),
                 [&](const Mac_RecentLanguage &language) { return matches(language.name, trimmed); });
    return shown;
}

QList<AvailableLanguage> Mac_LanguageDropdown::filteredLanguages(const QString &query)
{
    struct Sorted {
        // Code points rather than QString's UTF-16 units: a character above U+FFFF starts with a
        // surrogate and would otherwise sort before U+E000 to U+FFFF. The key is stored so that it
        // is made once per language and not at each comparison.
        QList<uint> key;
        AvailableLanguage language;
    };
    const QString trimmed = query.trimmed();
    QList<Sorted> sorted;
    for (const AvailableLanguage &language : languageTable()) {
        if (matches(language.name, trimmed))
            sorted.append({canonicalForm(displayName(language.name)).toUcs4(), language});
    }
    // Languages with equal keys keep the table's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted &a, const Sorted &b) { return a.key < b.key; });
    QList<AvailableLanguage> shown;
    for (const Sorted &entry : std::as_const(sorted))
        shown.append(entry.language);
    return shown;
}

QString Mac_LanguageDropdown::query() const
{
    return m_searchRow->query();
}

// The list is not touched here; it follows through the search row's queryChanged.
void Mac_LanguageDropdown::setQuery(const QString &query)
{
    m_searchRow->setQuery(query);
}

QList<QWidget *> Mac_LanguageDropdown::listEntries() const
{
    QList<QWidget *> entries;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        // Spacing and stretch items have no widget and are skipped.
        if (QWidget *entry = m_listLayout->itemAt(i)->widget())
            entries.append(entry);
    }
    return entries;
}

void Mac_LanguageDropdown::rebuild()
{
    highlight(nullptr);
    // A pick rebuilds the list from a row's own click, so the old rows go on a later turn.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // takeAt hands over only the layout item, so the widget and the item are disposed of
        // separately.
        if (QWidget *entry = item->widget()) {
            entry->hide();
            entry->deleteLater();
        }
        delete item;
    }
    // Without a getter, or with no language chosen, this is empty and equals no code, so no row is
    // marked as current.
    const std::optional<QString> current = m_code.get ? m_code.get() : std::nullopt;
    QWidget *list = m_scroll->widget();
    const auto addRow = [&](const QString &name, const QString &code) {
        auto *row = new Mac_DropdownRow(displayName(name), current == code, list);
        row->setObjectName(code);
        connect(row, &QAbstractButton::clicked, this, [this, code] { pick(code); });
        m_listLayout->addWidget(row);
    };
    const QList<Mac_RecentLanguage> recent = filteredRecentLanguages(
        m_store ? m_store->mostUsed(RecentLanguageStore::dropdownCount) : QList<Mac_RecentLanguage>(), query());
    if (!recent.isEmpty()) {
        m_listLayout->addWidget(new Mac_DropdownSectionHeader(tr("Recent"), list));
        for (const Mac_RecentLanguage &language : recent)
            addRow(language.name, language.code);
    }
    const QList<AvailableLanguage> languages = filteredLanguages(query());
    if (!languages.isEmpty()) {
        m_listLayout->addWidget(new Mac_DropdownSectionHeader(tr("All Languages"), list));
        for (const AvailableLanguage &language : languages)
            addRow(language.name, language.code);
    }
    if (recent.isEmpty() && languages.isEmpty()) {
        // The padding is the layout's, so the message sits 16 below the list's top.
        m_listLayout->addSpacing(16);
        m_listLayout->addWidget(new SecondaryTextLabel(tr("No languages found"), 12, list));
    }
    // The resizable scroll area stretches the list to the viewport's height, so a short result
    // needs this to stay at the top.
    m_listLayout->addStretch(1);
    // A search that leaves one language highlights it, so Return picks it and the reader says it.
    const QList<Mac_DropdownRow *> shown = rows();
    // Compares codes and not the number of rows: one language found under both headers gives two
    // rows with the same code and still counts as a single match, and the upper row gets the
    // highlight. Two different codes highlight nothing.
    if (!shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const Mac_DropdownRow *row) {
            return row->objectName() == shown.first()->objectName();
        }))
        highlight(shown.first());
}

// The code is a reference to the copy held by the clicked row's connection. Emptying the query can
// rebuild the list, but replaced rows are deleted on a later turn, so the reference still holds
// when the signal is sent.
void Mac_LanguageDropdown::pick(const QString &code)
{
    if (m_code.set)
        m_code.set(code);
    setQuery(QString());
    // The host closes the dropdown from here; nothing of it is touched afterwards.
    Q_EMIT selected(code);
}

} // namespace quillbox
