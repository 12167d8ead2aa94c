/*
 * Keeps text as a list of runs in which none is empty and no two neighbours share a style. Only
 * append changes the list, so text added in different pieces still compares equal.
 */
#include "Quillbox/core/AttributedString.h"

namespace quillbox {

bool AttributedString::Run::hasSameStyle(const Run &other) const
{
    return strong == other.strong && emphasis == other.emphasis && code == other.code
        && strikethrough == other.strikethrough;
}

void AttributedString::append(const Run &run)
{
    // Without this, isEmpty could be false while plainText is empty.
    if (run.text.isEmpty())
        return;
    if (!m_runs.isEmpty() && m_runs.last().hasSameStyle(run)) {
        m_runs.last().text += run.text;
        return;
    }
    m_runs.append(run);
}

QList<AttributedString::Run> AttributedString::runs() const
{
    return m_runs;
}

QString AttributedString::plainText() const
{
    QString text;
    for (const Run &run : m_runs)
        text += run.text;
    return text;
}

bool AttributedString::isEmpty() const
{
    return m_runs.isEmpty();
}

} // namespace quillbox
