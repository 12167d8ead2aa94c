#pragma once

#include <QList>
#include <QString>

namespace quillbox {

// Text as styled runs, for views to render; carries no link targets, so nothing in it is clickable.
class AttributedString
{
public:
    struct Run {
        QString text;
        bool strong = false;
        bool emphasis = false;
        bool code = false;
        bool strikethrough = false;

        bool operator==(const Run &other) const = default;
        bool hasSameStyle(const Run &other) const;
    };

    // Adjacent runs of one style merge; empty runs are dropped.
    void append(const Run &run);

    QList<Run> runs() const;
    QString plainText() const;
    bool isEmpty() const;

    bool operator==(const AttributedString &other) const = default;

private:
    QList<Run> m_runs;
};

} // namespace quillbox
