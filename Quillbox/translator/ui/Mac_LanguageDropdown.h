#pragma once

#include "Quillbox/core/AvailableLanguage.h"
#include "Quillbox/design/Mac_DropdownPanel.h"
#include "Quillbox/store/Mac_RecentLanguage.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace quillbox {

class Mac_DropdownRow;
class Mac_DropdownSearchRow;
class RecentLanguageStore;

// The searchable language picker under a language pill: the search field, then in a scrolling
// list the most used languages under "Recent" and the whole language table under "All
// Languages", both filtered by the search. A pick writes the code, empties the search and tells
// the host (selected, the onSelect of the picker), which closes the dropdown. The keyboard stays in the search field,
// as in a combo box's list: Down and Up move the highlight through the rows, Return picks the highlighted one.
class Mac_LanguageDropdown : public Mac_DropdownPanel
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LanguageDropdown)

public:
    static constexpr qreal panelWidth = 220;
    static constexpr int listHeight = 260;

    // The code being edited; none is no language (for the source: detect it).
    struct Code {
        std::function<std::optional<QString>()> get;
        std::function<void(const std::optional<QString> &)> set;
    };

    // The recent languages come from the store's most used, and follow its changes while shown;
    // without a store there are none.
    Mac_LanguageDropdown(RecentLanguageStore *recentLanguages, Code code, QRectF triggerFrame, const QString &query,
                         QWidget *parent);
    ~Mac_LanguageDropdown() override;

    // A language's name as shown and searched: the string table's entry for it, or the name itself.
    static QString displayName(const QString &name);
    // Those whose shown name contains the query, trimmed, ignoring case; all for a blank query.
    static QList<Mac_RecentLanguage> filteredRecentLanguages(const QList<Mac_RecentLanguage> &recent,
                                                             const QString &query);
    // The language table ordered by shown name (code points after composition), then filtered.
    static QList<AvailableLanguage> filteredLanguages(const QString &query);

    QString query() const;
    void setQuery(const QString &query);
    Mac_DropdownSearchRow *searchRow() const { return m_searchRow; }
    // The list's rows, headers and empty message, top to bottom.
    QList<QWidget *> listEntries() const;
    // The row Return picks: the one language a search leaves, or where an arrow moved; none otherwise.
    Mac_DropdownRow *highlightedRow() const;

Q_SIGNALS:
    // A language was picked, after its code was written; the host may delete the dropdown from here.
    void selected(const std::optional<QString> &code);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void pick(const QString &code);
    QList<Mac_DropdownRow *> rows() const;
    void highlight(Mac_DropdownRow *row);

    QPointer<RecentLanguageStore> m_store;
    Code m_code;
    Mac_DropdownSearchRow *m_searchRow;
    QScrollArea *m_scroll;
    QVBoxLayout *m_listLayout;
    QPointer<Mac_DropdownRow> m_highlighted;
};

} // namespace quillbox
