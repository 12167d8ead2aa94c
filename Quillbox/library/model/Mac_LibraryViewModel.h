#pragma once

#include "Quillbox/library/model/LibraryFilter.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"
#include "Quillbox/library/model/Mac_LibraryScope.h"
#include "Quillbox/library/model/Mac_LibrarySidebarTarget.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace quillbox {

// The interaction state of one library window and the synthesizer its Speak actions use. It holds
// no library data: the entries are rebuilt from the store at every render. GUI thread only.
class Mac_LibraryViewModel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryViewModel)
    Q_PROPERTY(
        quillbox::Mac_LibraryScope selectedScope READ selectedScope WRITE setSelectedScope NOTIFY selectedScopeChanged)
    Q_PROPERTY(std::optional<QString> selectedEntryId READ selectedEntryId WRITE setSelectedEntryId NOTIFY
                   selectedEntryIdChanged)
    Q_PROPERTY(QString searchTerm READ searchTerm WRITE setSearchTerm NOTIFY searchTermChanged)
    Q_PROPERTY(QSet<QString> selectedTags READ selectedTags WRITE setSelectedTags NOTIFY selectedTagsChanged)
    Q_PROPERTY(bool isTagFilterOpen READ isTagFilterOpen WRITE setTagFilterOpen NOTIFY isTagFilterOpenChanged)
    Q_PROPERTY(
        bool isTagFilterHovered READ isTagFilterHovered WRITE setTagFilterHovered NOTIFY isTagFilterHoveredChanged)
    Q_PROPERTY(std::optional<QString> hoveredSidebarItem READ hoveredSidebarItem WRITE setHoveredSidebarItem NOTIFY
                   hoveredSidebarItemChanged)
    Q_PROPERTY(bool showDeleteConfirmation READ showDeleteConfirmation WRITE setShowDeleteConfirmation NOTIFY
                   showDeleteConfirmationChanged)
    Q_PROPERTY(std::optional<quillbox::Mac_LibraryEntry> entryPendingDelete READ entryPendingDelete WRITE
                   setEntryPendingDelete NOTIFY entryPendingDeleteChanged)
    Q_PROPERTY(
        std::optional<quillbox::Mac_LibrarySidebarTarget> sidebarTargetPendingDelete READ sidebarTargetPendingDelete
            WRITE setSidebarTargetPendingDelete NOTIFY sidebarTargetPendingDeleteChanged)
    Q_PROPERTY(bool isSidebarDeletePresented READ isSidebarDeletePresented WRITE setSidebarDeletePresented NOTIFY
                   sidebarTargetPendingDeleteChanged)
    Q_PROPERTY(bool isAddTagDropdownOpen READ isAddTagDropdownOpen WRITE setAddTagDropdownOpen NOTIFY
                   isAddTagDropdownOpenChanged)
    Q_PROPERTY(QString addTagQuery READ addTagQuery WRITE setAddTagQuery NOTIFY addTagQueryChanged)
    Q_PROPERTY(std::optional<QString> hoveredDetailTextBlock READ hoveredDetailTextBlock WRITE setHoveredDetailTextBlock
                   NOTIFY hoveredDetailTextBlockChanged)
    Q_PROPERTY(std::optional<QString> detailTargetTextOverride READ detailTargetTextOverride WRITE
                   setDetailTargetTextOverride NOTIFY detailTargetTextOverrideChanged)
    Q_PROPERTY(bool isDetailTargetTextVisible READ isDetailTargetTextVisible WRITE setDetailTargetTextVisible NOTIFY
                   isDetailTargetTextVisibleChanged)
    Q_PROPERTY(int libraryRevision READ libraryRevision NOTIFY libraryRevisionChanged)

public:
    // Without a synthesizer the view model makes one over the system's speech service.
    explicit Mac_LibraryViewModel(std::unique_ptr<SpeechSynthesizer> speechSynthesizer = {}, QObject *parent = nullptr);
    ~Mac_LibraryViewModel() override;

    Mac_LibraryScope selectedScope() const;
    void setSelectedScope(Mac_LibraryScope scope);
    const std::optional<QString> &selectedEntryId() const;
    void setSelectedEntryId(const std::optional<QString> &id);
    const QString &searchTerm() const;
    void setSearchTerm(const QString &term);
    const QSet<QString> &selectedTags() const;
    void setSelectedTags(const QSet<QString> &tags);
    bool isTagFilterOpen() const;
    void setTagFilterOpen(bool open);
    bool isTagFilterHovered() const;
    void setTagFilterHovered(bool hovered);
    const std::optional<QString> &hoveredSidebarItem() const;
    void setHoveredSidebarItem(const std::optional<QString> &item);
    bool showDeleteConfirmation() const;
    void setShowDeleteConfirmation(bool show);
    const std::optional<Mac_LibraryEntry> &entryPendingDelete() const;
    void setEntryPendingDelete(const std::optional<Mac_LibraryEntry> &entry);
    const std::optional<Mac_LibrarySidebarTarget> &sidebarTargetPendingDelete() const;
    void setSidebarTargetPendingDelete(const std::optional<Mac_LibrarySidebarTarget> &target);
    // The sidebar dialog is up while a target is pending; dismissing it (false) clears the target,
    // and true alone presents nothing.
    bool isSidebarDeletePresented() const;
    void setSidebarDeletePresented(bool presented);
    bool isAddTagDropdownOpen() const;
    void setAddTagDropdownOpen(bool open);
    const QString &addTagQuery() const;
    void setAddTagQuery(const QString &query);
    const std::optional<QString> &hoveredDetailTextBlock() const;
    void setHoveredDetailTextBlock(const std::optional<QString> &block);
    const std::optional<QString> &detailTargetTextOverride() const;
    void setDetailTargetTextOverride(const std::optional<QString> &text);
    bool isDetailTargetTextVisible() const;
    void setDetailTargetTextVisible(bool visible);
    int libraryRevision() const;
    // Raised after every tag edit; it only ever grows.
    void raiseLibraryRevision();

    // Not published: one synthesizer for the view model's life.
    SpeechSynthesizer &speechSynthesizer() const;

    // The scope, selection, search and tag filter as a new window has them; the rest stays.
    void resetFilters();
    // A newly selected entry starts with a closed add-tag dropdown and its own target text.
    void resetDetailState();
    // Inserts the tag into the filter, or removes it when present (exact text).
    void toggleTag(const QString &tag);

    LibraryFilter filter() const;

Q_SIGNALS:
    void selectedScopeChanged();
    void selectedEntryIdChanged();
    void searchTermChanged();
    void selectedTagsChanged();
    void isTagFilterOpenChanged();
    void isTagFilterHoveredChanged();
    void hoveredSidebarItemChanged();
    void showDeleteConfirmationChanged();
    void entryPendingDeleteChanged();
    void sidebarTargetPendingDeleteChanged();
    void isAddTagDropdownOpenChanged();
    void addTagQueryChanged();
    void hoveredDetailTextBlockChanged();
    void detailTargetTextOverrideChanged();
    void isDetailTargetTextVisibleChanged();
    void libraryRevisionChanged();

private:
    Mac_LibraryScope m_selectedScope = Mac_LibraryScope::saved;
    std::optional<QString> m_selectedEntryId;
    QString m_searchTerm;
    QSet<QString> m_selectedTags;
    bool m_isTagFilterOpen = false;
    bool m_isTagFilterHovered = false;
    std::optional<QString> m_hoveredSidebarItem;
    bool m_showDeleteConfirmation = false;
    std::optional<Mac_LibraryEntry> m_entryPendingDelete;
    std::optional<Mac_LibrarySidebarTarget> m_sidebarTargetPendingDelete;
    bool m_isAddTagDropdownOpen = false;
    QString m_addTagQuery;
    std::optional<QString> m_hoveredDetailTextBlock;
    std::optional<QString> m_detailTargetTextOverride;
    bool m_isDetailTargetTextVisible = true;
    int m_libraryRevision = 0;
    std::unique_ptr<SpeechSynthesizer> m_speechSynthesizer;
};

} // namespace quillbox
