#pragma once

#include "Quillbox/library/Mac_LibraryEntry.h"

#include <QListView>

namespace quillbox {

class LibraryEntryListModel;

// The scrolling list of the list column: lazily painted rows of one height; a click selects the
// row's entry, a click on a saved entry's bookmark removes it from Saved.
class LibraryEntryListView : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryEntryListView)

public:
    explicit LibraryEntryListView(QWidget *parent = nullptr);

    LibraryEntryListModel &entries() const { return *m_model; }
    // Where the row of an entry lies in the viewport; empty when it is not listed.
    QRect rowRect(int row) const;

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

private:
    bool isOnUnsaveButton(const QModelIndex &index, const QPoint &position) const;

    LibraryEntryListModel *m_model;
};

} // namespace quillbox
