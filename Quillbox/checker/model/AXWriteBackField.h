#pragma once

#include "Quillbox/checker/model/WriteBackField.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <memory>

namespace quillbox {

// A field of another application over the accessibility layer. The process it belongs to is noted
// when it is made, so a field that lost the focus, or whose application went away, is noticed.
class AXWriteBackField : public WriteBackField
{
public:
    static std::shared_ptr<AXWriteBackField> make(const Mac_AXElement &element);
    explicit AXWriteBackField(Mac_AXElement element);

    std::optional<QString> selectedText() override;
    std::optional<QString> value() override;
    void setSelectedText(const QString &replacement) override;
    void setSelectedRange(TextRange range) override;
    bool replaceRange(TextRange range, const QString &replacement) override;
    bool holdsFocus() override;
    std::optional<qint64> processId() override { return m_processId; }
    std::optional<QString> applicationId() override;

    const Mac_AXElement &element() const { return m_element; }

private:
    Mac_AXElement m_element;
    std::optional<qint64> m_processId;
};

} // namespace quillbox
