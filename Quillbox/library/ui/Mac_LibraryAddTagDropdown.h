#pragma once

#include "Quillbox/library/ui/Mac_LibraryDropdownContainer.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace quillbox {

class DeferredFocus;
class LibraryDropdownHover;

// The search-or-create list of the detail pane's add-tag button. Its field filters the known tags
// the entry does not carry; a click adds one, and the Create row or Return makes the typed text a
// tag. The query belongs to the caller (queryChanged, setQuery); either action may close and
// delete the dropdown.
class Mac_LibraryAddTagDropdown : public Mac_LibraryDropdownContainer
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryAddTagDropdown)

public:
    struct Options {
        QList<QString> tags;
        // The entry's own tags: never offered.
        QList<QString> selectedTags;
        QString query;
    };

    Mac_LibraryAddTagDropdown(Options options, QWidget *parent);
    ~Mac_LibraryAddTagDropdown() override;

    QString query() const;
    void setQuery(const QString &query);
    QLineEdit *searchField() const { return m_field; }
    // Set a moment after the dropdown is shown, so typing goes straight into the field.
    bool isSearchFocused() const;
    const std::optional<QString> &hoveredRow() const;
    // The rows offered now, in order, without the Create row.
    QList<QString> listedTags() const;

Q_SIGNALS:
    void queryChanged(const QString &query);
    // An offered tag was picked (onSelect), or a new one asked for from the trimmed query (onCreate);
    // the search is emptied first.
    void tagSelected(const QString &tag);
    void tagCreated(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuildRows();
    void submit();

    Options m_options;
    QLineEdit *m_field;
    QWidget *m_createSection;
    QScrollArea *m_list;
    QVBoxLayout *m_listLayout;
    QList<QString> m_listedTags;
    LibraryDropdownHover *m_hover;
    std::unique_ptr<DeferredFocus> m_focusStep;
};

} // namespace quillbox
