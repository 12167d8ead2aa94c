/*
 * Appends each setMerge() to an ordered list and returns the batch for chaining; two writes to one
 * document stay separate entries, in call order.
 */
#include "Quillbox/platform/cloud/CloudWriteBatch.h"

namespace quillbox {

CloudWriteBatch &CloudWriteBatch::setMerge(const CloudDocumentReference &reference, CloudFields fields)
{
    m_writes.append(Write{reference, std::move(fields)});
    return *this;
}

const QList<CloudWriteBatch::Write> &CloudWriteBatch::writes() const
{
    return m_writes;
}

qsizetype CloudWriteBatch::size() const
{
    return m_writes.size();
}

bool CloudWriteBatch::isEmpty() const
{
    return m_writes.isEmpty();
}

} // namespace quillbox
