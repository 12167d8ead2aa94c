#pragma once

#include "Quillbox/library/model/LibraryData.h"
#include "Quillbox/library/model/LibraryEntryMemo.h"
#include "Quillbox/library/model/LibraryLoader.h"
#include "Quillbox/library/model/LibraryRecords.h"
#include "Quillbox/library/ui/LibraryViewServices.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace quillbox {

class LibraryActions;
class Mac_LibraryListColumn;
class Mac_LibrarySidebar;
class Mac_LibraryViewModel;
class StoreContext;
class WordCloudSyncStatus;
class WordController;

// The whole content of the library window: a title bar over the sidebar, the list column and the
// detail pane. It follows every recent and saved word of the store live, rebuilds the library
// data after each change of them (again only the entries of the records a change touched), keeps
// the selection on a visible entry and asks before deleting. Made anew for every request to show
// the library, so each opening starts from a fresh view model. A library larger than its first
// page opens on its newest rows and is read whole on a worker thread meanwhile; until then the
// counts shown are those the store gives for the whole library, and an action reads every row it
// needs at once.
class Mac_LibraryView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryView)

public:
    using Services = LibraryViewServices;

    explicit Mac_LibraryView(QWidget *parent = nullptr);
    explicit Mac_LibraryView(Services services, QWidget *parent = nullptr);
    ~Mac_LibraryView() override;

    static constexpr int minimumWidth = 920;
    static constexpr int minimumHeight = 560;

    Mac_LibraryViewModel &viewModel() const { return *m_viewModel; }
    LibraryActions &actions() const { return *m_actions; }
    Mac_LibrarySidebar *sidebar() const { return m_sidebar; }
    Mac_LibraryListColumn *listColumn() const { return m_listColumn; }
    Mac_LibraryDetailPane *detailPane() const { return m_detailPane; }
    // The open confirmation of one entry's or one sidebar row's deletion, if any.
    QMessageBox *entryDeleteDialog() const { return m_entryDialog; }
    QMessageBox *sidebarDeleteDialog() const { return m_sidebarDialog; }

    // Renders at once what a change asked for (renders otherwise come at the next turn of the event loop).
    void renderNow();
    // The rows of each list that the window reads at once when it opens; a library with fewer of
    // both is read whole there and then.
    static constexpr int firstPageSize = 200;
    // Whether the library is still being read whole, the window showing its newest rows meanwhile.
    bool isLoading() const;

Q_SIGNALS:
    // Every row is read: the worker's read arrived (and is shown), or an action read them at once.
    void loaded();
    // While the rows are read, the store's counts of the whole library arrived and are shown.
    void counted();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Reads the newest rows of both lists again when a write made the data stale, and the rest on
    // the worker.
    void readIfStale();
    // The library data of what the store holds and of the current revision: of the newest rows
    // alone while the rest is being read.
    const LibraryData &liveData();
    // The same with every row, read at once when the worker has not yet delivered them.
    const LibraryData &everyRowData();
    // Makes the data of the records read, which the window then lets go of.
    void adoptRecords(const LibraryRecords &records);
    // Makes the entries of the rows rewritten since again; a write they do not follow in place
    // has the rows read again.
    void applyRewrites();
    void adoptLoaded();
    void adoptCounts();
    // The stored records of the entry the detail pane shows, read by object id when it changes.
    const LibraryRecords &shownRecords(const Mac_LibraryEntry &entry);
    void scheduleRender();
    void reconcileAtNextRender();
    void presentEntryDialog();
    void presentSidebarDialog();
    QMessageBox *makeDialog(const QString &title, const QString &message);

    StoreContext &m_context;
    std::unique_ptr<Mac_LibraryViewModel> m_viewModel;
    std::unique_ptr<LibraryActions> m_actions;
    Mac_LibrarySidebar *m_sidebar;
    Mac_LibraryListColumn *m_listColumn;
    Mac_LibraryDetailPane *m_detailPane;
    QPointer<QMessageBox> m_entryDialog;
    QPointer<QMessageBox> m_sidebarDialog;
    // The window holds no record of its own beyond the data: a write that inserts or deletes a
    // row has the rows read again.
    bool m_recordsAreStale = true;
    // Whether the data was made of every row, and not only the first page of each list.
    bool m_recordsAreComplete = false;
    // How many rows of each list the data was made of; a write that only rewrites rows keeps them.
    qsizetype m_recentCount = 0;
    qsizetype m_savedCount = 0;
    // The data of the store as it is now, and of which revision.
    LibraryData m_data;
    // The rows the store rewrote since the data was made, as they are now: only their entries are
    // made again.
    LibraryRecords m_rewrittenSinceData;
    int m_dataRevision = 0;
    // Raised whenever the data changes, so that the records shown are read again.
    quint64 m_dataGeneration = 0;
    LibraryRecords m_shownRecords;
    std::optional<std::pair<ObjectId, quint64>> m_shownRecordsOf;
    // The listed entries leave the analysis and alternatives stored; the selected one decodes them.
    LibraryEntryMemo m_memo{LibraryEntryMemo::Details::leftStored};
    LibraryLoader *m_loader;
    // While the rows are read: the store's counts of the whole library, the last the worker gave.
    std::shared_ptr<const LibraryCounts> m_counts;
    qsizetype m_drawnRecentCount = -1;
    qsizetype m_drawnSavedCount = -1;
    bool m_renderIsScheduled = false;
    bool m_isRendering = false;
    bool m_reconcileIsPending = false;
    bool m_hasAppeared = false;
};

} // namespace quillbox
