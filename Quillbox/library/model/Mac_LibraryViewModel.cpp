/*
 * Keeps the interaction state of a library window and announces changes through signals. Nearly
 * every setter passes through one helper that drops unchanged values, stores the new one and then
 * emits. The two reset methods and toggleTag go through the public setters, so they notify in the
 * same way. filter() gathers the scope, tags and search term for the code that does the filtering.
 */
#include "Quillbox/library/model/Mac_LibraryViewModel.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"

namespace quillbox {

namespace {

// Assigns and notifies only on a change; a value without equality always notifies.
template<typename T, typename Notify>
void assign(T &member, const T &value, Notify notify)
{
    // The test is made at compile time, so a type without operator== still compiles and simply
    // skips the comparison.
    if constexpr (std::equality_comparable<T>) {
        if (member == value)
            return;
    }
    // The member is stored before the signal goes out, so a slot that calls the getter sees the
    // new value.
    member = value;
    notify();
}

} // namespace

Mac_LibraryViewModel::Mac_LibraryViewModel(std::unique_ptr<SpeechSynthesizer> speechSynthesizer, QObject *parent)
    : QObject(parent)
    , m_speechSynthesizer(speechSynthesizer ? std::move(speechSynthesizer) : SpeechSynthesizer::create())
{
}

Mac_LibraryViewModel::~Mac_LibraryViewModel() = default;

Mac_LibraryScope Mac_LibraryViewModel::selectedScope() const
{
    return m_selectedScope;
}

void Mac_LibraryViewModel::setSelectedScope(Mac_LibraryScope scope)
{
    assign(m_selectedScope, scope, [this] { Q_EMIT selectedScopeChanged(); });
}

const std::optional<QString> &Mac_LibraryViewModel::selectedEntryId() const
{
    return m_selectedEntryId;
}

void Mac_LibraryViewModel::setSelectedEntryId(const std::optional<QString> &id)
{
    // Selecting an entry does not call resetDetailState; whoever changes the selection has to do
    // that.
    assign(m_selectedEntryId, id, [this] { Q_EMIT selectedEntryIdChanged(); });
}

const QString &Mac_LibraryViewModel::searchTerm() const
{
    return m_searchTerm;
}

void Mac_LibraryViewModel::setSearchTerm(const QString &term)
{
    assign(m_searchTerm, term, [this] { Q_EMIT searchTermChanged(); });
}

const QSet<QString> &Mac_LibraryViewModel::selectedTags() const
{
    return m_selectedTags;
}

void Mac_LibraryViewModel::setSelectedTags(const QSet<QString> &tags)
{
    // The set is stored as given. Callers must pass composed texts, since only toggleTag composes
    // them.
    assign(m_selectedTags, tags, [this] { Q_EMIT selectedTagsChanged(); });
}

bool Mac_LibraryViewModel::isTagFilterOpen() const
{
    return m_isTagFilterOpen;
}

void Mac_LibraryViewModel::setTagFilterOpen(bool open)
{
    assign(m_isTagFilterOpen, open, [this] { Q_EMIT isTagFilterOpenChanged(); });
}

bool Mac_LibraryViewModel::isTagFilterHovered() const
{
    return m_isTagFilterHovered;
}

void Mac_LibraryViewModel::setTagFilterHovered(bool hovered)
{
    assign(m_isTagFilterHovered, hovered, [this] { Q_EMIT isTagFilterHoveredChanged(); });
}

const std::optional<QString> &Mac_LibraryViewModel::hoveredSidebarItem() const
{
    return m_hoveredSidebarItem;
}

void Mac_LibraryViewModel::setHoveredSidebarItem(const std::optional<QString> &item)
{
    assign(m_hoveredSidebarItem, item, [this] { Q_EMIT hoveredSidebarItemChanged(); });
}

bool Mac_LibraryViewModel::showDeleteConfirmation() const
{
    return m_showDeleteConfirmation;
}

void Mac_LibraryViewModel::setShowDeleteConfirmation(bool show)
{
    // This flag and the pending entry are independent: changing one leaves the other alone, unlike
    // the sidebar dialog, which follows its target.
    assign(m_showDeleteConfirmation, show, [this] { Q_EMIT showDeleteConfirmationChanged(); });
}

const std::optional<Mac_LibraryEntry> &Mac_LibraryViewModel::entryPendingDelete() const
{
    return m_entryPendingDelete;
}

void Mac_LibraryViewModel::setEntryPendingDelete(const std::optional<Mac_LibraryEntry> &entry)
{
    // Entries define no equality, so setting one notifies even if it is the same entry again. Only
    // clearing what is already clear stays silent.
    if (!entry && !m_entryPendingDelete)
        return;
    m_entryPendingDelete = entry;
    Q_EMIT entryPendingDeleteChanged();
}

const std::optional<Mac_LibrarySidebarTarget> &Mac_LibraryViewModel::sidebarTargetPendingDelete() const
{
    return m_sidebarTargetPendingDelete;
}

void Mac_LibraryViewModel::setSidebarTargetPendingDelete(const std::optional<Mac_LibrarySidebarTarget> &target)
{
    // Targets compare by composed text, so the same tag in another composition counts as
    // unchanged: the old spelling stays and no signal is sent.
    assign(m_sidebarTargetPendingDelete, target, [this] { Q_EMIT sidebarTargetPendingDeleteChanged(); });
}

bool Mac_LibraryViewModel::isSidebarDeletePresented() const
{
    // Derived from the target rather than stored, which is why the property shares the target's
    // change signal.
    return m_sidebarTargetPendingDelete.has_value();
}

void Mac_LibraryViewModel::setSidebarDeletePresented(bool presented)
{
    if (!presented)
        setSidebarTargetPendingDelete(std::nullopt);
}

bool Mac_LibraryViewModel::isAddTagDropdownOpen() const
{
    return m_isAddTagDropdownOpen;
}

void Mac_LibraryViewModel::setAddTagDropdownOpen(bool open)
{
    assign(m_isAddTagDropdownOpen, open, [this] { Q_EMIT isAddTagDropdownOpenChanged(); });
}

const QString &Mac_LibraryViewModel::addTagQuery() const
{
    return m_addTagQuery;
}

void Mac_LibraryViewModel::setAddTagQuery(const QString &query)
{
    assign(m_addTagQuery, query, [this] { Q_EMIT addTagQueryChanged(); });
}

const std::optional<QString> &Mac_LibraryViewModel::hoveredDetailTextBlock() const
{
    return m_hoveredDetailTextBlock;
}

void Mac_LibraryViewModel::setHoveredDetailTextBlock(const std::optional<QString> &block)
{
    assign(m_hoveredDetailTextBlock, block, [this] { Q_EMIT hoveredDetailTextBlockChanged(); });
}

const std::optional<QString> &Mac_LibraryViewModel::detailTargetTextOverride() const
{
    return m_detailTargetTextOverride;
}

void Mac_LibraryViewModel::setDetailTargetTextOverride(const std::optional<QString> &text)
{
    // No override and an empty override are different values, so going from one to the other
    // notifies.
    assign(m_detailTargetTextOverride, text, [this] { Q_EMIT detailTargetTextOverrideChanged(); });
}

bool Mac_LibraryViewModel::isDetailTargetTextVisible() const
{
    return m_isDetailTargetTextVisible;
}

void Mac_LibraryViewModel::setDetailTargetTextVisible(bool visible)
{
    assign(m_isDetailTargetTextVisible, visible, [this] { Q_EMIT isDetailTargetTextVisibleChanged(); });
}

int Mac_LibraryViewModel::libraryRevision() const
{
    return m_libraryRevision;
}

void Mac_LibraryViewModel::raiseLibraryRevision()
{
    ++m_libraryRevision;
    Q_EMIT libraryRevisionChanged();
}

SpeechSynthesizer &Mac_LibraryViewModel::speechSynthesizer() const
{
    // Dereferenced without a test because the constructor sets the pointer and no method replaces
    // it.
    return *m_speechSynthesizer;
}

void Mac_LibraryViewModel::resetFilters()
{
    // These values repeat the members' initial values in the header, so a changed default must be
    // changed in both places. Each setter emits on its own: a directly connected slot for the
    // scope change still sees the old selection, search term and tags. Values already at their
    // default emit nothing.
    setSelectedScope(Mac_LibraryScope::saved);
    setSelectedEntryId(std::nullopt);
    setSearchTerm(QString());
    setSelectedTags({});
    setTagFilterOpen(false);
}

void Mac_LibraryViewModel::resetDetailState()
{
    setAddTagDropdownOpen(false);
    setAddTagQuery(QString());
    setHoveredDetailTextBlock(std::nullopt);
    setDetailTargetTextOverride(std::nullopt);
    // The target text is made visible again here, so a caller that hides it must do so after this
    // reset.
    setDetailTargetTextVisible(true);
}

void Mac_LibraryViewModel::toggleTag(const QString &tag)
{
    // Facets are composed, so the filter keeps composed texts too.
    const QString composed = canonicalForm(tag);
    // The edit works on a copy. Changing the member in place would leave the setter comparing
    // equal sets, and no signal would be sent.
    QSet<QString> tags = m_selectedTags;
    // remove() reports whether the tag was there, so one lookup decides the direction: toggling
    // "Verb" on an empty filter gives {"Verb"}, and toggling it again empties the filter.
    if (!tags.remove(composed))
        tags.insert(composed);
    setSelectedTags(tags);
}

LibraryFilter Mac_LibraryViewModel::filter() const
{
    // The values are matched by position, so their order must follow that of LibraryFilter.
    return {m_selectedScope, m_selectedTags, m_searchTerm};
}

} // namespace quillbox
