/*
 * Reads, replaces and selects text in another application's field through blocking libatspi calls.
 * The methods share no state: each one that edits or selects reads the element's text afresh,
 * converts its UTF-16 range to code points against that text, and then sends the request.
 * Replacing takes two requests, a delete and then an insert, so the field is briefly without the
 * old text.
 */
#include "Quillbox/platform/accessibility/Mac_AXEditableText.h"

#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"

#include <atspi/atspi.h>

#include <memory>

namespace quillbox {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// Frees the error it is given, so ask once per call and before any test that could short-circuit
// past it; after a false answer the caller's pointer must not be used.
bool succeeded(GError *error)
{
    if (!error)
        return true;
    g_error_free(error);
    return false;
}

} // namespace

std::optional<QString> Mac_AXEditableText::selectedText(const Mac_AXElement &element)
{
    const std::optional<QString> text = element.text();
    if (!text)
        return std::nullopt;
    const std::optional<TextRange> range = element.selectedRange(*text);
    if (!range)
        return std::nullopt;
    return text->mid(range->location, range->length);
}

bool Mac_AXEditableText::replaceSelectedText(const Mac_AXElement &element, const QString &replacement)
{
    if (element.isNull())
        return false;
    // The range and both conversions below rely on this one reading; offsets counted against
    // another text could land elsewhere.
    const std::optional<QString> text = element.text();
    if (!text)
        return false;
    const std::optional<TextRange> range = element.selectedRange(*text);
    GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(element.object()));
    if (!range || !editable)
        return false;
    // For an a, a two-unit emoji and a b, a selected b is UTF-16 3 to 4 and goes out as code
    // points 2 to 3.
    const int start = Mac_AXElement::codePointOffset(*text, range->location);
    const int end = Mac_AXElement::codePointOffset(*text, range->end());
    if (end > start) {
        GError *error = nullptr;
        const gboolean deleted = atspi_editable_text_delete_text(editable.get(), start, end, &error);
        if (!succeeded(error) || !deleted)
            return false;
    }
    if (replacement.isEmpty())
        return true;
    // Named so that the bytes outlive the call that reads them through constData().
    const QByteArray utf8 = replacement.toUtf8();
    GError *error = nullptr;
    const gboolean inserted
        = atspi_editable_text_insert_text(editable.get(), start, utf8.constData(), int(utf8.size()), &error);
    return succeeded(error) && inserted;
}

bool Mac_AXEditableText::replaceRange(const Mac_AXElement &element, TextRange range, const QString &replacement)
{
    if (element.isNull() || range.location < 0 || range.length < 0)
        return false;
    const std::optional<QString> text = element.text();
    GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(element.object()));
    // codePointOffset clamps to the text, so a range past the end would silently shrink; it is
    // refused here, before anything is deleted.
    if (!text || !editable || range.end() > text->size())
        return false;
    const int start = Mac_AXElement::codePointOffset(*text, range.location);
    const int end = Mac_AXElement::codePointOffset(*text, range.end());
    // The delete removes text from start onwards, so start stays valid after it and one insert
    // serves both the replacement and the putting back.
    const auto insert = [&](const QString &what) {
        const QByteArray utf8 = what.toUtf8();
        GError *error = nullptr;
        const gboolean inserted
            = atspi_editable_text_insert_text(editable.get(), start, utf8.constData(), int(utf8.size()), &error);
        return succeeded(error) && inserted;
    };
    if (end > start) {
        GError *error = nullptr;
        const gboolean deleted = atspi_editable_text_delete_text(editable.get(), start, end, &error);
        if (!succeeded(error) || !deleted)
            return false;
    }
    if (replacement.isEmpty() || insert(replacement))
        return true;
    // Uses the copy read before the delete. The result is ignored because the answer is false
    // either way.
    if (end > start)
        insert(text->mid(range.location, range.length));
    return false;
}

bool Mac_AXEditableText::setSelectedRange(const Mac_AXElement &element, TextRange range)
{
    if (element.isNull() || range.location < 0 || range.length < 0)
        return false;
    const std::optional<QString> text = element.text();
    GObjectPtr<AtspiText> textInterface(atspi_accessible_get_text_iface(element.object()));
    if (!text || !textInterface || range.end() > text->size())
        return false;
    const int start = Mac_AXElement::codePointOffset(*text, range.location);
    const int end = Mac_AXElement::codePointOffset(*text, range.end());
    GError *error = nullptr;
    if (start == end) {
        const gboolean moved = atspi_text_set_caret_offset(textInterface.get(), start, &error);
        return succeeded(error) && moved;
    }
    const gint selections = atspi_text_get_n_selections(textInterface.get(), &error);
    if (!succeeded(error))
        return false;
    error = nullptr;
    // Changes selection 0 in place when there is one; adding another instead could leave two.
    const gboolean selected = selections > 0 ? atspi_text_set_selection(textInterface.get(), 0, start, end, &error)
                                             : atspi_text_add_selection(textInterface.get(), start, end, &error);
    return succeeded(error) && selected;
}

bool Mac_AXEditableText::holdsFocus(const Mac_AXElement &element, qint64 processId)
{
    // An unknown process id is an empty optional, which equals no number, so it answers false.
    if (element.isNull() || !element.states().focused || element.processId() != processId)
        return false;
    return Mac_AXFocusTracker::shared().focusedElement() == element;
}

} // namespace quillbox
