#pragma once

#include <QString>

namespace quillbox {

// What a sidebar row stands for: one tag (or language name), every translation, or the saved ones.
class Mac_LibrarySidebarTarget
{
public:
    enum class Kind { tag, all, saved };

    static Mac_LibrarySidebarTarget tag(QString text);
    static Mac_LibrarySidebarTarget all();
    static Mac_LibrarySidebarTarget saved();

    Kind kind() const;
    // The tag's text as given; empty for the other kinds.
    const QString &tagText() const;
    // "tag-" and the text unfolded, "all" or "saved": a tag named "all" stays apart from all.
    QString id() const;

    // Tags compare by their composed forms, so canonically equal spellings are one target.
    bool operator==(const Mac_LibrarySidebarTarget &other) const;

private:
    Mac_LibrarySidebarTarget(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
};

} // namespace quillbox
