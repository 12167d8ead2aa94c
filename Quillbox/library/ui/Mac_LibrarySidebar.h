#pragma once

#include "Quillbox/library/model/LibraryData.h"
#include "Quillbox/library/model/Mac_LibraryScope.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillbox {

class Mac_LibrarySidebarButton;
class Mac_LibrarySidebarTarget;
class Mac_LibraryViewModel;

// The first column: Saved, All translations and one row per tag or language name with their
// counts; choosing a row sets the scope or the tag filter, and each row's menu asks to delete what
// it stands for (the window confirms). Only the tag rows scroll.
class Mac_LibrarySidebar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibrarySidebar)

public:
    explicit Mac_LibrarySidebar(Mac_LibraryViewModel &viewModel, QWidget *parent = nullptr);

    // Rows, counts and active looks from one render's library data and the view model.
    void render(const LibraryData &data);
    QList<Mac_LibrarySidebarButton *> rows() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mac_LibrarySidebarButton *makeRow(QWidget *parent);
    void selectScope(Mac_LibraryScope scope);
    void selectSidebarTag(const QString &tag);
    // The window asks to confirm, then deletes the target's entries.
    void requestSidebarDelete(const Mac_LibrarySidebarTarget &target);

    Mac_LibraryViewModel &m_viewModel;
    Mac_LibrarySidebarButton *m_savedRow;
    Mac_LibrarySidebarButton *m_allRow;
    QLabel *m_tagsHeading;
    QScrollArea *m_tagArea;
    QVBoxLayout *m_tagLayout;
    QList<Mac_LibrarySidebarButton *> m_tagRows;
};

} // namespace quillbox
