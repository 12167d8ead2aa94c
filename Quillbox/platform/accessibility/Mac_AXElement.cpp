/*
 * Wraps a reference-counted AT-SPI object and turns libatspi's raw results into Qt values. Most
 * readers follow one path: check for a null object, make a blocking call, copy the result into a
 * Qt type, release what libatspi handed over, and map an error to an absent or empty value. Text
 * offsets cross between UTF-16 units and code points in codePointOffset and utf16Offset, which
 * need the same text the offsets were counted in. readText instead sends D-Bus calls of its own
 * and awaits them, but shares selectionIn with the blocking selectedRange, so both choose between
 * selection and caret by the same rule.
 */
#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include "Quillbox/platform/accessibility/AtspiBus.h"
#include "Quillbox/platform/accessibility/AtspiSession.h"

#include <QDBusMessage>
#include <QDBusPendingCall>

#include <atspi/atspi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace quillbox {

namespace {

// The roles a checked field may have.
constexpr std::array checkerTextRoles = {
    ATSPI_ROLE_ENTRY,         ATSPI_ROLE_TEXT,           ATSPI_ROLE_PARAGRAPH,
    ATSPI_ROLE_DOCUMENT_TEXT, ATSPI_ROLE_DOCUMENT_FRAME, ATSPI_ROLE_DOCUMENT_WEB,
};

// Drops the error of a failed call: a failed read is an absent value.
struct Failure {
    // Must be null when a call starts: GLib does not allow an error to be written over one that is
    // already set.
    GError *error = nullptr;
    ~Failure()
    {
        if (error)
            g_error_free(error);
    }
    // Lets &failure be passed where a GError ** is expected. It also means that & never yields the
    // address of the Failure itself.
    GError **operator&() { return &error; }
    bool failed() const { return error != nullptr; }
};

// Takes ownership of the string and frees it after copying. Null gives none, but an empty string
// stays a value, which is how text() tells an empty field from an unreadable one.
std::optional<QString> takeString(gchar *value)
{
    if (!value)
        return std::nullopt;
    QString result = QString::fromUtf8(value);
    g_free(value);
    return result;
}

// A name or description; an empty one counts as none.
std::optional<QString> readLabel(AtspiAccessible *object, gchar *(*read)(AtspiAccessible *, GError **))
{
    if (!object)
        return std::nullopt;
    Failure failure;
    std::optional<QString> value = takeString(read(object, &failure));
    // Checked only after takeString has run, so a string returned along with an error is freed
    // too.
    if (failure.failed() || (value && value->isEmpty()))
        return std::nullopt;
    return value;
}

// One object attribute; an empty one counts as none.
std::optional<QString> readAttribute(AtspiAccessible *object, const char *name)
{
    if (!object)
        return std::nullopt;
    Failure failure;
    GHashTable *attributes = atspi_accessible_get_attributes(object, &failure);
    if (!attributes)
        return std::nullopt;
    std::optional<QString> result;
    // The table owns the value, so it is copied into a QString before the table is released below.
    if (const auto *value = static_cast<const gchar *>(g_hash_table_lookup(attributes, name)))
        result = QString::fromUtf8(value);
    g_hash_table_unref(attributes);
    if (result && result->isEmpty())
        return std::nullopt;
    return result;
}

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// A null object gives a null pointer, so callers need only the one check on the result to cover
// both a null element and a missing text interface.
GObjectPtr<AtspiText> textInterface(AtspiAccessible *object)
{
    return GObjectPtr<AtspiText>(object ? atspi_accessible_get_text_iface(object) : nullptr);
}

// Takes ownership of the rectangle and frees it even when the call failed. The failure must
// already be filled in, so callers make the request in a statement of its own first.
std::optional<QRect> takeRect(AtspiRect *extents, const Failure &failure)
{
    if (!extents)
        return std::nullopt;
    const QRect rect(extents->x, extents->y, extents->width, extents->height);
    g_free(extents);
    if (failure.failed())
        return std::nullopt;
    return rect;
}

} // namespace

Mac_AXElement::Mac_AXElement(_AtspiAccessible *object)
    : m_object(object)
{
    if (m_object)
        g_object_ref(m_object);
}

// Delegates to the constructor above, so the copy takes a reference of its own.
Mac_AXElement::Mac_AXElement(const Mac_AXElement &other)
    : Mac_AXElement(other.m_object)
{
}

// Hands the reference over without touching the count; the source becomes a null element and its
// destructor releases nothing.
Mac_AXElement::Mac_AXElement(Mac_AXElement &&other) noexcept
    : m_object(std::exchange(other.m_object, nullptr))
{
}

// The parameter is already a copy or a moved-from value, so swapping is enough: the old object
// leaves in other and is released when that is destroyed. Assigning an element to itself works for
// the same reason.
Mac_AXElement &Mac_AXElement::operator=(Mac_AXElement other) noexcept
{
    std::swap(m_object, other.m_object);
    return *this;
}

Mac_AXElement::~Mac_AXElement()
{
    if (m_object)
        g_object_unref(m_object);
}

Mac_AXElement Mac_AXElement::desktop()
{
    if (!AtspiSession::ensure())
        return {};
    // The pointer drops the reference libatspi returned, while the element takes its own.
    // parent(), children() and labelledByNames() pair them the same way; leaving out either half
    // would leak the object or release it too early.
    GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    return Mac_AXElement(desktop.get());
}

std::optional<int> Mac_AXElement::role() const
{
    if (!m_object)
        return std::nullopt;
    Failure failure;
    const AtspiRole role = atspi_accessible_get_role(m_object, &failure);
    if (failure.failed() || role == ATSPI_ROLE_INVALID)
        return std::nullopt;
    return int(role);
}

std::optional<QString> Mac_AXElement::roleName() const
{
    const std::optional<int> value = role();
    return value ? roleName(*value) : std::nullopt;
}

std::optional<QString> Mac_AXElement::roleName(int role)
{
    if (role == ATSPI_ROLE_INVALID)
        return std::nullopt;
    return takeString(atspi_role_get_name(AtspiRole(role)));
}

// An unreadable role answers false, just like a different role; a caller that must tell the two
// apart has to ask role().
bool Mac_AXElement::isPasswordRole() const
{
    const std::optional<int> value = role();
    return value && isPasswordRole(*value);
}

bool Mac_AXElement::isPasswordRole(int role)
{
    return role == ATSPI_ROLE_PASSWORD_TEXT;
}

bool Mac_AXElement::isTextRole() const
{
    const std::optional<int> value = role();
    return value && isTextRole(*value);
}

bool Mac_AXElement::isTextRole(int role)
{
    return std::ranges::find(checkerTextRoles, role) != checkerTextRoles.end();
}

Mac_AXElement::States Mac_AXElement::states() const
{
    States states;
    if (!m_object)
        return states;
    // All flags below are read from this one set. Without a set they keep their false defaults, so
    // an unreachable element looks the same as one with no states.
    GObjectPtr<AtspiStateSet> set(atspi_accessible_get_state_set(m_object));
    if (!set)
        return states;
    states.focused = atspi_state_set_contains(set.get(), ATSPI_STATE_FOCUSED);
    states.editable = atspi_state_set_contains(set.get(), ATSPI_STATE_EDITABLE);
    states.active = atspi_state_set_contains(set.get(), ATSPI_STATE_ACTIVE);
    states.multiLine = atspi_state_set_contains(set.get(), ATSPI_STATE_MULTI_LINE);
    states.focusable = atspi_state_set_contains(set.get(), ATSPI_STATE_FOCUSABLE);
    states.showing = atspi_state_set_contains(set.get(), ATSPI_STATE_SHOWING);
    // enabled comes from the SENSITIVE state, not from the separate ENABLED one; the overload for
    // bus words does the same.
    states.enabled = atspi_state_set_contains(set.get(), ATSPI_STATE_SENSITIVE);
    return states;
}

// State 40, for example, is bit 8 of word 1 (40 / 32 = 1, 40 % 32 = 8). A list too short to hold a
// state's word counts that state as not set.
Mac_AXElement::States Mac_AXElement::states(const QList<uint> &words)
{
    const auto contains = [&](AtspiStateType state) {
        const qsizetype word = state / 32;
        return word < words.size() && (words.at(word) & (1u << (state % 32))) != 0;
    };
    // Filled in by position, so this order must match the order in which States declares its
    // fields.
    return {contains(ATSPI_STATE_FOCUSED),    contains(ATSPI_STATE_EDITABLE),  contains(ATSPI_STATE_ACTIVE),
            contains(ATSPI_STATE_MULTI_LINE), contains(ATSPI_STATE_FOCUSABLE), contains(ATSPI_STATE_SHOWING),
            contains(ATSPI_STATE_SENSITIVE)};
}

std::optional<QString> Mac_AXElement::name() const
{
    return readLabel(m_object, &atspi_accessible_get_name);
}

std::optional<QString> Mac_AXElement::description() const
{
    return readLabel(m_object, &atspi_accessible_get_description);
}

std::optional<QString> Mac_AXElement::placeholder() const
{
    return readAttribute(m_object, "placeholder-text");
}

std::optional<QString> Mac_AXElement::roleDescription() const
{
    return readAttribute(m_object, "roledescription");
}

std::optional<QString> Mac_AXElement::helpText() const
{
    // Newer than this system's libatspi: asked on the bus, where older toolkits answer with an error.
    const std::optional<AtspiBus::Address> address = AtspiBus::addressOf(m_object);
    // The address is needed because this request goes out through AtspiBus and not through
    // libatspi; an element without one has no help text to ask for.
    if (!address)
        return std::nullopt;
    std::optional<QDBusPendingCall> call
        = AtspiBus::property(*address, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("HelpText"));
    if (!call)
        return std::nullopt;
    // Blocks the calling thread until the reply or an error is there, like the libatspi readers.
    call->waitForFinished();
    const QDBusMessage reply = call->reply();
    // Errors arrive as a message of another type, so a toolkit that does not know the property
    // ends here as none.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    const std::optional<QVariant> value = AtspiBus::first(reply.arguments());
    if (!value || value->toString().isEmpty())
        return std::nullopt;
    return value->toString();
}

QMap<QString, QString> Mac_AXElement::attributes() const
{
    QMap<QString, QString> result;
    if (!m_object)
        return result;
    Failure failure;
    GHashTable *attributes = atspi_accessible_get_attributes(m_object, &failure);
    if (!attributes)
        return result;
    GHashTableIter it;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&it, attributes);
    // Keys and values belong to the table; both are copied, so the map stays valid once the table
    // is released.
    while (g_hash_table_iter_next(&it, &key, &value))
        result.insert(QString::fromUtf8(static_cast<const gchar *>(key)),
                      QString::fromUtf8(static_cast<const gchar *>(value)));
    g_hash_table_unref(attributes);
    return result;
}

QStringList Mac_AXElement::labelledByNames() const
{
    QStringList names;
    if (!m_object)
        return names;
    Failure failure;
    GArray *relations = atspi_accessible_get_relation_set(m_object, &failure);
    if (!relations)
        return names;
    for (guint i = 0; i < relations->len; ++i) {
        AtspiRelation *relation = g_array_index(relations, AtspiRelation *, i);
        if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY) {
            for (gint t = 0; t < atspi_relation_get_n_targets(relation); ++t) {
                // Each target comes with a reference that this pointer drops at the end of the
                // pass, after the name has been read.
                GObjectPtr<AtspiAccessible> target(atspi_relation_get_target(relation, t));
                // A label without a name, or with an empty one, is skipped, so the list can be
                // shorter than the number of targets.
                if (std::optional<QString> label = Mac_AXElement(target.get()).name())
                    names.append(*label);
            }
        }
        // Released one by one, whatever the relation's type, because the array holds bare
        // pointers.
        g_object_unref(relation);
    }
    g_array_free(relations, TRUE);
    return names;
}

std::optional<qint64> Mac_AXElement::processId() const
{
    if (!m_object)
        return std::nullopt;
    Failure failure;
    const guint pid = atspi_accessible_get_process_id(m_object, &failure);
    // 0 stands for no known process, so it is never handed on as an id.
    if (failure.failed() || pid == 0)
        return std::nullopt;
    return qint64(pid);
}

std::optional<QString> Mac_AXElement::applicationName() const
{
    if (!m_object)
        return std::nullopt;
    Failure failure;
    GObjectPtr<AtspiAccessible> application(atspi_accessible_get_application(m_object, &failure));
    if (!application)
        return std::nullopt;
    // The name is read from the application's own accessible object, so an empty one counts as
    // none here as well.
    return Mac_AXElement(application.get()).name();
}

std::optional<int> Mac_AXElement::characterCount() const
{
    GObjectPtr<AtspiText> text = textInterface(m_object);
    if (!text)
        return std::nullopt;
    Failure failure;
    const gint count = atspi_text_get_character_count(text.get(), &failure);
    if (failure.failed() || count < 0)
        return std::nullopt;
    return count;
}

std::optional<QString> Mac_AXElement::text() const
{
    GObjectPtr<AtspiText> text = textInterface(m_object);
    if (!text)
        return std::nullopt;
    Failure failure;
    // -1 reads to the end, in one call.
    std::optional<QString> value = takeString(atspi_text_get_text(text.get(), 0, -1, &failure));
    if (failure.failed())
        return std::nullopt;
    return value;
}

std::optional<TextRange> Mac_AXElement::selectedRange(const QString &value) const
{
    GObjectPtr<AtspiText> text = textInterface(m_object);
    if (!text)
        return std::nullopt;
    Failure failure;
    std::optional<std::pair<int, int>> selection;
    // A failed count is not above zero, so it leads to the caret below and not straight to none.
    if (atspi_text_get_n_selections(text.get(), &failure) > 0) {
        if (AtspiRange *range = atspi_text_get_selection(text.get(), 0, &failure)) {
            selection = std::pair(range->start_offset, range->end_offset);
            g_free(range);
        }
    }
    std::optional<int> caret;
    // The caret costs another request, so it is asked for only when selectionIn will need it; the
    // two conditions must stay the same.
    if (!selection || selection->first < 0 || selection->second < selection->first) {
        // A separate Failure, since the one above may already hold an error from the selection
        // calls.
        Failure caretFailure;
        const int offset = atspi_text_get_caret_offset(text.get(), &caretFailure);
        if (!caretFailure.failed())
            caret = offset;
    }
    return selectionIn(value, selection, caret);
}

std::optional<TextRange> Mac_AXElement::selectionIn(const QString &text, std::optional<std::pair<int, int>> selection,
                                                    std::optional<int> caret)
{
    // A selection reported as 7 to 3 is dropped, not turned round; with the caret at 7 the result
    // is the empty range at 7.
    if (!selection || selection->first < 0 || selection->second < selection->first) {
        if (!caret || *caret < 0)
            return std::nullopt;
        selection = std::pair(*caret, *caret);
    }
    // In an a, a two-unit emoji and a b, the code points 1 to 2 become location 1 and length 2 (3
    // - 1). Offsets past the end are clamped, so a caret at 9 in those four units gives the empty
    // range at 4.
    const qsizetype from = utf16Offset(text, selection->first);
    return TextRange{from, utf16Offset(text, selection->second) - from};
}

// The element is taken by value so that the coroutine holds its own reference while it is
// suspended, whatever the caller does with its copy meanwhile.
QCoro::Task<std::optional<Mac_AXElement::TextState>> Mac_AXElement::readText(Mac_AXElement element)
{
    const std::optional<AtspiBus::Address> address = AtspiBus::addressOf(element.m_object);
    if (!address)
        co_return std::nullopt;
    const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
    // Sent together, so the read costs one round trip to the application.
    QCoro::Task<std::optional<QVariantList>> text
        = AtspiBus::reply(AtspiBus::call(*address, textInterface, QStringLiteral("GetText"), {0, -1}));
    QCoro::Task<std::optional<QVariantList>> count
        = AtspiBus::reply(AtspiBus::call(*address, textInterface, QStringLiteral("GetNSelections")));
    // Sent before the number of selections is known, to avoid a second round trip; the answer is
    // used only if that number turns out to be above zero.
    QCoro::Task<std::optional<QVariantList>> range
        = AtspiBus::reply(AtspiBus::call(*address, textInterface, QStringLiteral("GetSelection"), {0}));
    QCoro::Task<std::optional<QVariantList>> caret
        = AtspiBus::reply(AtspiBus::property(*address, textInterface, QStringLiteral("CaretOffset")));
    // The order of these awaits does not delay the other calls, which are already on their way.
    const std::optional<QVariant> value = AtspiBus::first(co_await std::move(text));
    const std::optional<QVariant> selections = AtspiBus::first(co_await std::move(count));
    const std::optional<QVariantList> selection = co_await std::move(range);
    const std::optional<QVariant> caretOffset = AtspiBus::first(co_await std::move(caret));
    // Only the text is required. If the selection and caret calls fail, the state is still
    // returned, with no selectedRange.
    if (!value)
        co_return std::nullopt;
    TextState state;
    state.text = value->toString();
    std::optional<std::pair<int, int>> first;
    // Needs a start and an end; a reply of any other size is ignored in favour of the caret.
    if (selections && selections->toInt() > 0 && selection && selection->size() == 2)
        first = std::pair(selection->at(0).toInt(), selection->at(1).toInt());
    state.selectedRange
        = selectionIn(state.text, first, caretOffset ? std::optional(caretOffset->toInt()) : std::nullopt);
    co_return state;
}

std::optional<QRect> Mac_AXElement::boundsForRange(TextRange range, const QString &value) const
{
    GObjectPtr<AtspiText> text = textInterface(m_object);
    if (!text || range.location < 0 || range.length < 0)
        return std::nullopt;
    Failure failure;
    // Both ends are clamped to the text by the conversion, so a range that runs past the end is
    // measured up to it.
    AtspiRect *extents
        = atspi_text_get_range_extents(text.get(), codePointOffset(value, range.location),
                                       codePointOffset(value, range.end()), ATSPI_COORD_TYPE_SCREEN, &failure);
    return takeRect(extents, failure);
}

std::optional<QRect> Mac_AXElement::characterBounds(qsizetype offset, const QString &value) const
{
    GObjectPtr<AtspiText> text = textInterface(m_object);
    // The offset must be that of an existing unit: the position after the last one has no
    // character and is refused.
    if (!text || offset < 0 || offset >= value.size())
        return std::nullopt;
    Failure failure;
    AtspiRect *extents = atspi_text_get_character_extents(text.get(), codePointOffset(value, offset),
                                                          ATSPI_COORD_TYPE_SCREEN, &failure);
    return takeRect(extents, failure);
}

bool Mac_AXElement::marksMisspelled(TextRange range, const QString &value) const
{
    GObjectPtr<AtspiText> text = textInterface(m_object);
    if (!text || range.location < 0 || range.length <= 0)
        return false;
    const int end = codePointOffset(value, range.end());
    int offset = codePointOffset(value, range.location);
    // Works in code points and jumps from run to run. With runs 0 to 6 and 6 to 20, the range 2 to
    // 10 asks at 2, then at 6, and stops because 20 is past its end.
    while (offset < end) {
        Failure failure;
        gint runStart = 0;
        gint runEnd = 0;
        GHashTable *attributes = atspi_text_get_attribute_run(text.get(), offset, FALSE, &runStart, &runEnd, &failure);
        if (!attributes)
            return false;
        // Both strings belong to the table, so they are compared before it is released.
        const auto *invalid = static_cast<const gchar *>(g_hash_table_lookup(attributes, "invalid"));
        const auto *spelling = static_cast<const gchar *>(g_hash_table_lookup(attributes, "text-spelling"));
        const bool marked = !failure.failed()
            && ((invalid && std::strcmp(invalid, "spelling") == 0)
                || (spelling && std::strcmp(spelling, "misspelled") == 0));
        g_hash_table_unref(attributes);
        if (marked)
            return true;
        // A run that does not lead on would ask for the same run again.
        if (failure.failed() || runEnd <= offset)
            return false;
        offset = runEnd;
    }
    return false;
}

Mac_AXElement Mac_AXElement::parent() const
{
    if (!m_object)
        return {};
    Failure failure;
    GObjectPtr<AtspiAccessible> parent(atspi_accessible_get_parent(m_object, &failure));
    // The element takes its reference before the local pointer drops the returned one. A failed
    // call gives a null element, which a caller walking upwards cannot tell from the top.
    return Mac_AXElement(failure.failed() ? nullptr : parent.get());
}

QList<Mac_AXElement> Mac_AXElement::children() const
{
    QList<Mac_AXElement> children;
    if (!m_object)
        return children;
    Failure failure;
    const gint count = atspi_accessible_get_child_count(m_object, &failure);
    for (gint i = 0; i < count && !failure.failed(); ++i) {
        // Each child has its own Failure: the loop stops on the outer one, so a child that cannot
        // be read is skipped and the rest are still collected. An entry's place in the list may
        // therefore differ from its index in the application.
        Failure childFailure;
        GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(m_object, i, &childFailure));
        if (child)
            children.append(Mac_AXElement(child.get()));
    }
    return children;
}

std::optional<QRect> Mac_AXElement::frame() const
{
    if (!m_object)
        return std::nullopt;
    GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(m_object));
    if (!component)
        return std::nullopt;
    Failure failure;
    AtspiRect *extents = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &failure);
    std::optional<QRect> rect = takeRect(extents, failure);
    // Only here does an empty rectangle count as none; the text rectangles above are passed on as
    // reported.
    if (rect && (rect->width() <= 0 || rect->height() <= 0))
        return std::nullopt;
    return rect;
}

// With an a, a two-unit emoji and a b, offset 3 gives 2. Offset 2, between the emoji's halves,
// gives 2 as well, because the high half has already counted. A lone surrogate counts as one code
// point.
int Mac_AXElement::codePointOffset(const QString &text, qsizetype utf16Offset)
{
    const qsizetype end = qBound<qsizetype>(0, utf16Offset, text.size());
    int codePoints = 0;
    for (qsizetype i = 0; i < end; ++i) {
        // The low half of a pair belongs to the code point its high half started.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++codePoints;
    }
    return codePoints;
}

// The reverse walk: each step passes one code point, two units for a full pair and one for
// anything else, so the result never falls inside a pair. A negative offset gives 0, and one past
// the end gives the text's size.
qsizetype Mac_AXElement::utf16Offset(const QString &text, int codePointOffset)
{
    qsizetype i = 0;
    for (int seen = 0; seen < codePointOffset && i < text.size(); ++seen) {
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    }
    return i;
}

} // namespace quillbox
