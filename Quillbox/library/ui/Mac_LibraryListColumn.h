#pragma once

#include "Quillbox/library/model/LibraryData.h"
#include "Quillbox/library/model/LibraryVisibleEntries.h"
#include "Quillbox/library/ui/Mac_LibraryTagFilterDropdown.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace quillbox {

class LibraryEntryListView;
class Mac_LibraryViewModel;
class StyledButton;

// The middle column: the search field and the filter row with the tag-filter chip, "Clear" and
// the count above the visible entries, or "Nothing here yet." when none pass. The tag-filter
// dropdown opens under the chip over an invisible layer that closes it on a click beside it.
class Mac_LibraryListColumn : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryListColumn)

public:
    explicit Mac_LibraryListColumn(Mac_LibraryViewModel &viewModel, QWidget *parent = nullptr);
    ~Mac_LibraryListColumn() override;

    void render(const LibraryData &data, const LibraryVisibleEntries &visibleEntries);

    // 320 pt wide when there is room.
    QSize sizeHint() const override;

    QLineEdit *searchField() const { return m_searchField; }
    StyledButton *tagFilterChip() const { return m_tagFilterChip; }
    StyledButton *clearButton() const { return m_clearButton; }
    LibraryEntryListView *list() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    QLabel *emptyLabel() const { return m_empty; }
    Mac_LibraryTagFilterDropdown *tagFilterDropdown() const { return m_dropdown; }
    QWidget *clickCatcher() const { return m_catcher; }

Q_SIGNALS:
    void unsaveRequested(const quillbox::Mac_LibraryEntry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tag-filter chip, the Clear button and the click-catcher below the open dropdown.
    void toggleTagFilter();
    void clearTagFilter();
    void closeTagFilter();
    void renderTagFilter(const LibraryData &data);
    void placeTagFilterLayers();
    void closeTagFilterLayers();

    Mac_LibraryViewModel &m_viewModel;
    QWidget *m_header;
    QWidget *m_filterRow;
    QLineEdit *m_searchField;
    StyledButton *m_tagFilterChip;
    StyledButton *m_clearButton;
    QLabel *m_count;
    LibraryEntryListView *m_list;
    QLabel *m_empty;
    QPointer<QWidget> m_catcher;
    QPointer<Mac_LibraryTagFilterDropdown> m_dropdown;
    QList<QString> m_dropdownTags;
};

} // namespace quillbox
