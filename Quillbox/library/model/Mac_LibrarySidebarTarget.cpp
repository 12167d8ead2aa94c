/*
 * Makes sidebar targets through three named factories, the only way in from outside since the
 * constructor is private. Equality and id() treat text differently: equality ignores how a
 * character is composed, while id() keeps the text as given, so two equal tags can have different
 * ids.
 */
#include "Quillbox/library/model/Mac_LibrarySidebarTarget.h"

#include "Quillbox/core/UnicodeText.h"

namespace quillbox {

Mac_LibrarySidebarTarget::Mac_LibrarySidebarTarget(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
{
}

Mac_LibrarySidebarTarget Mac_LibrarySidebarTarget::tag(QString text)
{
    return {Kind::tag, std::move(text)};
}

Mac_LibrarySidebarTarget Mac_LibrarySidebarTarget::all()
{
    return {Kind::all, {}};
}

Mac_LibrarySidebarTarget Mac_LibrarySidebarTarget::saved()
{
    return {Kind::saved, {}};
}

Mac_LibrarySidebarTarget::Kind Mac_LibrarySidebarTarget::kind() const
{
    return m_kind;
}

const QString &Mac_LibrarySidebarTarget::tagText() const
{
    return m_text;
}

QString Mac_LibrarySidebarTarget::id() const
{
    switch (m_kind) {
    case Kind::tag:
        return QStringLiteral("tag-") + m_text;
    case Kind::all:
        return QStringLiteral("all");
    case Kind::saved:
        return QStringLiteral("saved");
    }
    return {};
}

bool Mac_LibrarySidebarTarget::operator==(const Mac_LibrarySidebarTarget &other) const
{
    // The kind is compared too, so a tag with empty text never equals all or saved.
    return m_kind == other.m_kind && canonicallyEqual(m_text, other.m_text);
}

} // namespace quillbox
