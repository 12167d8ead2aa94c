/*
 * Passes the writer's reads and writes to another application's accessibility element, fetching
 * text and selection anew on each call while the process id stays as read at construction.
 */
#include "Quillbox/checker/model/AXWriteBackField.h"

#include "Quillbox/platform/accessibility/Mac_AXEditableText.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"

namespace quillbox {

std::shared_ptr<AXWriteBackField> AXWriteBackField::make(const Mac_AXElement &element)
{
    return std::make_shared<AXWriteBackField>(element);
}

// The process id comes from m_element, not the moved-from parameter; this relies on m_element
// being declared first.
AXWriteBackField::AXWriteBackField(Mac_AXElement element)
    : m_element(std::move(element))
    , m_processId(m_element.processId())
{
}

std::optional<QString> AXWriteBackField::selectedText()
{
    return Mac_AXEditableText::selectedText(m_element);
}

std::optional<QString> AXWriteBackField::value()
{
    return m_element.text();
}

// Reports no outcome: AXTextWriter::writeTookEffect reads the selection and value again to learn
// whether the text changed.
void AXWriteBackField::setSelectedText(const QString &replacement)
{
    Mac_AXEditableText::replaceSelectedText(m_element, replacement);
}

void AXWriteBackField::setSelectedRange(TextRange range)
{
    Mac_AXEditableText::setSelectedRange(m_element, range);
}

bool AXWriteBackField::replaceRange(TextRange range, const QString &replacement)
{
    return Mac_AXEditableText::replaceRange(m_element, range, replacement);
}

bool AXWriteBackField::holdsFocus()
{
    // Without a process id the answer is false, so AXTextWriter posts no keys or clicks.
    return m_processId && Mac_AXEditableText::holdsFocus(m_element, *m_processId);
}

std::optional<QString> AXWriteBackField::applicationId()
{
    if (!m_processId)
        return std::nullopt;
    return ApplicationIdResolver::shared().applicationId({*m_processId, {}});
}

} // namespace quillbox
