#include "Quillbox/library/ui/Mac_LibraryView.h"

#include "Quillbox/chrome/Mac_WindowChromeConfigurator.h"
#include "Quillbox/chrome/Mac_WindowTitleBar.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_TranslatorSurfaceBackground.h"
#include "Quillbox/library/model/LibraryActions.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/LibraryEntryListView.h"
#include "Quillbox/library/ui/LibraryHairline.h"
#include "Quillbox/library/ui/LibraryRoundedFrame.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"
#include "Quillbox/library/ui/Mac_LibrarySidebar.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "Quillbox/store/WordController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbox {

namespace {

constexpr qreal cornerRadius = 16;

} // namespace

Mac_LibraryView::Mac_LibraryView(QWidget *parent)
    : Mac_LibraryView(Services(), parent)
{
}

Mac_LibraryView::Mac_LibraryView(Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(services.context ? *services.context : CoreDataController::viewContext())
    , m_viewModel(std::make_unique<Mac_LibraryViewModel>(std::move(services.speechSynthesizer)))
    , m_actions(std::make_unique<LibraryActions>(
          m_context, services.wordController ? *services.wordController : WordController::shared(), *m_viewModel,
          LibraryActions::Sources{[this] { return liveData(); }, [this] { return everyRowData(); }}))
    , m_sidebar(new Mac_LibrarySidebar(*m_viewModel))
    , m_listColumn(new Mac_LibraryListColumn(*m_viewModel))
    , m_detailPane(new Mac_LibraryDetailPane(
          *m_viewModel, *m_actions, services.syncStatus ? *services.syncStatus : WordCloudSyncStatus::shared()))
    , m_loader(new LibraryLoader(LibraryEntryMemo::Details::leftStored, this))
{
    setObjectName(QStringLiteral("library.window"));
    setWindowTitle(tr("Library"));
    setAccessibleName(windowTitle());
    setMinimumSize(minimumWidth, minimumHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // No close handler: its close button closes this window.
    layout->addWidget(new Mac_WindowTitleBar(
        {.title = QStringLiteral("Library"), .height = 40, .font = Fonts::system(15, FontWeight::semibold)}));
    // Resizable, never below 920 x 560.
    new Mac_WindowChromeConfigurator(Mac_WindowChromeSizeMode::minimum(QSize(minimumWidth, minimumHeight)), this);
    auto *columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(m_sidebar);
    m_listColumn->setMinimumWidth(260);
    m_listColumn->setMaximumWidth(340);
    m_listColumn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The list takes its ideal width first; the detail pane the rest.
    columns->addWidget(m_listColumn);
    columns->addWidget(new LibraryHairline(Qt::Vertical));
    columns->addWidget(m_detailPane, 1);
    layout->addLayout(columns, 1);
    // The columns are clipped to the rounded shape and outlined over it.
    new LibraryRoundedFrame(cornerRadius, this);

    // The live fetches: every write of either entity renders again.
    connect(&m_context.store(), &PersistentStore::committed, this,
            [this](const std::vector<PersistentStore::Change> &changes) {
                if (m_recordsAreStale)
                    return;
                if (!m_recordsAreComplete) {
                    // The read under way may have missed the write: the first page is read
                    // again, and the rest after it.
                    m_loader->cancel();
                    m_recordsAreStale = true;
                    return;
                }
                // Rows rewritten in place have their entries made again; any other write has
                // the rows read again.
                if (!m_rewrittenSinceData.holdRewrites(changes))
                    m_recordsAreStale = true;
            });
    connect(&m_context.store(), &PersistentStore::changed, this, [this](const QString &entity) {
        if (entity == QLatin1String(Word::entityName) || entity == QLatin1String(RecentWord::entityName))
            scheduleRender();
    });

    // The change handlers, each for a real change only.
    Mac_LibraryViewModel &vm = *m_viewModel;
    connect(&vm, &Mac_LibraryViewModel::selectedScopeChanged, this, [this] {
        m_viewModel->setSelectedTags({});
        m_viewModel->setTagFilterOpen(false);
        reconcileAtNextRender();
    });
    connect(&vm, &Mac_LibraryViewModel::searchTermChanged, this, &Mac_LibraryView::reconcileAtNextRender);
    connect(&vm, &Mac_LibraryViewModel::selectedTagsChanged, this, &Mac_LibraryView::reconcileAtNextRender);
    connect(&vm, &Mac_LibraryViewModel::selectedEntryIdChanged, this, [this] {
        m_viewModel->resetDetailState();
        scheduleRender();
    });
    for (const auto signal :
         {&Mac_LibraryViewModel::isTagFilterOpenChanged, &Mac_LibraryViewModel::isTagFilterHoveredChanged,
          &Mac_LibraryViewModel::isAddTagDropdownOpenChanged, &Mac_LibraryViewModel::addTagQueryChanged,
          &Mac_LibraryViewModel::detailTargetTextOverrideChanged, &Mac_LibraryViewModel::libraryRevisionChanged})
        connect(&vm, signal, this, &Mac_LibraryView::scheduleRender);
    connect(&vm, &Mac_LibraryViewModel::showDeleteConfirmationChanged, this, &Mac_LibraryView::presentEntryDialog);
    connect(&vm, &Mac_LibraryViewModel::sidebarTargetPendingDeleteChanged, this,
            &Mac_LibraryView::presentSidebarDialog);
    connect(m_loader, &LibraryLoader::counted, this, &Mac_LibraryView::adoptCounts);
    connect(m_loader, &LibraryLoader::finished, this, &Mac_LibraryView::adoptLoaded);
    connect(m_listColumn, &Mac_LibraryListColumn::unsaveRequested, this,
            [this](const Mac_LibraryEntry &entry) { m_actions->unsaveEntry(entry); });
    renderNow();
}

Mac_LibraryView::~Mac_LibraryView()
{
    // The columns hold the view model and the actions by reference: they go first.
    delete m_sidebar;
    delete m_listColumn;
    delete m_detailPane;
    delete m_entryDialog.data();
    delete m_sidebarDialog.data();
}

void Mac_LibraryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    m_viewModel->resetFilters();
    m_reconcileIsPending = true;
    renderNow();
}

void Mac_LibraryView::reconcileAtNextRender()
{
    m_reconcileIsPending = true;
    scheduleRender();
}

void Mac_LibraryView::scheduleRender()
{
    if (m_isRendering || m_renderIsScheduled)
        return;
    m_renderIsScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_renderIsScheduled)
                renderNow();
        },
        Qt::QueuedConnection);
}

void Mac_LibraryView::readIfStale()
{
    if (!m_recordsAreStale)
        return;
    const LibraryRecords firstPage = LibraryRecords::fetch(m_context, firstPageSize);
    m_recordsAreStale = false;
    m_recordsAreComplete = firstPage.holdsEveryRowWithin(firstPageSize);
    adoptRecords(firstPage);
    // Counts read before a write stay shown until the read it starts counts again.
    if (m_recordsAreComplete) {
        m_loader->cancel();
        m_counts.reset();
    } else
        m_loader->start(m_context.store());
}

void Mac_LibraryView::adoptRecords(const LibraryRecords &records)
{
    // The list lets go of the entries first, so that they are updated where they are instead of
    // copied; the render that a change of them schedules lists them again, before any layout.
    m_listColumn->list()->entries().setEntries({}, std::nullopt);
    LibraryDataAssembly::updateLibraryData(m_data, records, m_memo);
    m_data.isPartial = !m_recordsAreComplete;
    m_recentCount = records.recentWords.size();
    m_savedCount = records.savedWords.size();
    m_rewrittenSinceData = {};
    m_dataRevision = m_viewModel->libraryRevision();
    ++m_dataGeneration;
}

void Mac_LibraryView::applyRewrites()
{
    const int revision = m_viewModel->libraryRevision();
    if (m_recordsAreStale
        || (m_dataRevision == revision && m_rewrittenSinceData.recentWords.isEmpty()
            && m_rewrittenSinceData.savedWords.isEmpty()))
        return;
    const LibraryRecords rewritten = std::exchange(m_rewrittenSinceData, {});
    m_dataRevision = revision;
    if (rewritten.recentWords.isEmpty() && rewritten.savedWords.isEmpty())
        return;
    m_listColumn->list()->entries().setEntries({}, std::nullopt);
    ++m_dataGeneration;
    if (!LibraryDataAssembly::updateEntriesOf(m_data, rewritten, m_memo, rewritten.objectIds()))
        m_recordsAreStale = true;
}

const LibraryData &Mac_LibraryView::liveData()
{
    applyRewrites();
    readIfStale();
    return m_data;
}

const LibraryData &Mac_LibraryView::everyRowData()
{
    applyRewrites();
    if (!m_recordsAreStale && m_recordsAreComplete)
        return m_data;
    // An action works on every row it names; it cannot wait for the worker. Records made stale by
    // a write are read whole here too, instead of a first page and a read on the worker that this
    // would abandon at once.
    const bool wasShowingFirstPage = !m_recordsAreStale;
    m_loader->cancel();
    const LibraryRecords records = LibraryRecords::fetch(m_context);
    m_recordsAreStale = false;
    m_recordsAreComplete = true;
    m_counts.reset();
    adoptRecords(records);
    scheduleRender();
    if (wasShowingFirstPage || !records.holdsEveryRowWithin(firstPageSize))
        Q_EMIT loaded();
    return m_data;
}

void Mac_LibraryView::adoptLoaded()
{
    const std::shared_ptr<LibraryLoader::Result> result = m_loader->takeResult();
    if (m_recordsAreStale || m_recordsAreComplete)
        return;
    if (!result) {
        // The worker could not read the store: the window reads it here instead.
        everyRowData();
        return;
    }
    // The list lets go of the first page's entries before they go; the records read go with the result.
    m_listColumn->list()->entries().setEntries({}, std::nullopt);
    m_data = std::move(result->data);
    m_memo = std::move(result->memo);
    m_recentCount = result->records.recentWords.size();
    m_savedCount = result->records.savedWords.size();
    m_recordsAreComplete = true;
    m_counts.reset();
    m_dataRevision = m_viewModel->libraryRevision();
    m_rewrittenSinceData = {};
    ++m_dataGeneration;
    renderNow();
    Q_EMIT loaded();
}

void Mac_LibraryView::adoptCounts()
{
    std::optional<LibraryCounts> counts = m_loader->takeCounts();
    if (m_recordsAreStale || m_recordsAreComplete)
        return;
    m_counts = counts ? std::make_shared<const LibraryCounts>(std::move(*counts)) : nullptr;
    renderNow();
    Q_EMIT counted();
}

bool Mac_LibraryView::isLoading() const
{
    return !m_recordsAreComplete;
}

const LibraryRecords &Mac_LibraryView::shownRecords(const Mac_LibraryEntry &entry)
{
    if (!entry.savedWordId) {
        m_shownRecordsOf.reset();
        m_shownRecords = {};
        return m_shownRecords;
    }
    const std::pair<ObjectId, quint64> of{*entry.savedWordId, m_dataGeneration};
    if (m_shownRecordsOf != of) {
        m_shownRecords = LibraryRecords::fetchObjects(m_context, {}, {*entry.savedWordId});
        m_shownRecordsOf = of;
    }
    return m_shownRecords;
}

void Mac_LibraryView::renderNow()
{
    m_renderIsScheduled = false;
    m_isRendering = true;
    // Copies share the data: the handlers below may change it while it is drawn.
    LibraryData data = liveData();
    // The counts the window last drew: a change of either reconciles the selection.
    if (m_recentCount != m_drawnRecentCount || m_savedCount != m_drawnSavedCount) {
        m_reconcileIsPending = true;
        m_drawnRecentCount = m_recentCount;
        m_drawnSavedCount = m_savedCount;
    }
    if (data.isPartial && m_counts) {
        data.wholeCounts = m_counts;
        data.tagCounts = m_counts->tagCounts();
        data.tagNames = m_counts->tagNames();
    }
    const LibraryVisibleEntries visible = LibraryDataAssembly::visibleEntries(data, m_viewModel->filter());
    if (m_reconcileIsPending) {
        const std::optional<QString> reconciled
            = LibraryDataAssembly::reconciledSelection(visible, m_viewModel->selectedEntryId());
        // While the rest is read, a selection beyond the newest rows waits for the whole library.
        if (!data.isPartial || !m_viewModel->selectedEntryId() || reconciled == m_viewModel->selectedEntryId()) {
            m_reconcileIsPending = false;
            // Its own handler (the detail state's reset) runs before anything is drawn.
            m_viewModel->setSelectedEntryId(reconciled);
        }
    }
    std::optional<Mac_LibraryEntry> selected
        = LibraryDataAssembly::selectedEntry(visible, m_viewModel->selectedEntryId());
    if (selected)
        selected = LibraryDataAssembly::withDetails(std::move(*selected), shownRecords(*selected));
    m_sidebar->render(data);
    m_listColumn->render(data, visible);
    m_detailPane->render(selected, data);
    m_isRendering = false;
}

QMessageBox *Mac_LibraryView::makeDialog(const QString &title, const QString &message)
{
    auto *dialog = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(message);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *remove = dialog->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = dialog->addButton(tr("Cancel"), QMessageBox::RejectRole);
    remove->setAccessibleName(tr("Delete"));
    cancel->setAccessibleName(tr("Cancel"));
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    return dialog;
}

void Mac_LibraryView::presentEntryDialog()
{
    if (!m_viewModel->showDeleteConfirmation() || m_entryDialog)
        return;
    m_entryDialog
        = makeDialog(tr("Delete translation?"), tr("This will permanently remove this translation from your library."));
    QMessageBox *dialog = m_entryDialog;
    connect(dialog, &QMessageBox::finished, this, [this, dialog] {
        const bool confirmed = dialog->buttonRole(dialog->clickedButton()) == QMessageBox::DestructiveRole;
        // Dismissed in any way, the dialog is down; only Delete deletes.
        m_viewModel->setShowDeleteConfirmation(false);
        if (confirmed)
            m_actions->confirmEntryDelete();
    });
    dialog->open();
}

void Mac_LibraryView::presentSidebarDialog()
{
    const std::optional<Mac_LibrarySidebarTarget> pending = m_viewModel->sidebarTargetPendingDelete();
    if (!pending || m_sidebarDialog)
        return;
    m_sidebarDialog = makeDialog(LibraryDataAssembly::deleteDialogTitle(pending),
                                 LibraryDataAssembly::deleteDialogMessage(pending));
    QMessageBox *dialog = m_sidebarDialog;
    connect(dialog, &QMessageBox::finished, this, [this, dialog] {
        if (dialog->buttonRole(dialog->clickedButton()) == QMessageBox::DestructiveRole)
            m_actions->confirmSidebarTargetDelete();
        else
            m_actions->cancelSidebarTargetDelete();
    });
    dialog->open();
}

void Mac_LibraryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF bounds(rect());
    Mac_TranslatorSurfaceBackground(Mac_TranslatorSurfaceBackground::cornerRadiusIn(this, cornerRadius))
        .paint(painter, bounds, scheme);
}

void Mac_LibraryView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRender();
}

} // namespace quillbox
