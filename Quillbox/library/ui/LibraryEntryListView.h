#pragma once

#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QListView>

#include <optional>

namespace quillbox {

class LibraryEntryListModel;
class StyledButton;

// The scrolling list of the list column: lazily painted rows of one height; a click selects the
// row's entry, a click on a saved entry's bookmark removes it from Saved. From the keyboard, Up,
// Down, Home and End select the entry there and Return selects the current one, as a click does;
// the selected row's bookmark is a button Tab reaches after the list.
class LibraryEntryListView : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryEntryListView)

public:
    explicit LibraryEntryListView(QWidget *parent = nullptr);

    LibraryEntryListModel &entries() const { return *m_model; }
    // Where the row of an entry lies in the viewport; empty when it is not listed.
    QRect rowRect(int row) const;
    // "Remove from Saved" over the selected row's bookmark; hidden unless that entry is saved and in
    // view. A list's accessible children are its rows alone: the holder of the list takes the button
    // as its own child, beside the list, so a screen reader finds it.
    StyledButton *bookmarkButton() const { return m_bookmark; }

Q_SIGNALS:
    void entrySelected(const QString &entryId);
    void unsaveRequested(const quillbox::Mac_LibraryEntry &entry);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    bool isOnUnsaveButton(const QModelIndex &index, const QPoint &position) const;
    // The current index and the bookmark button follow the selected entry.
    void followSelection();
    void placeBookmarkButton();

    LibraryEntryListModel *m_model;
    StyledButton *m_bookmark;
};

} // namespace quillbox
