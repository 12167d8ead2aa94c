#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace quillbox {

// The findings dismissed in the suggestion card since the program started, by their dismiss key:
// the same correction of the same text is not offered again, anywhere, while the program runs.
// Nothing is stored; the keys are never cleared. GUI thread only.
class Mac_CheckerSessionDismissStore : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Mac_CheckerSessionDismissStore)

public:
    Mac_CheckerSessionDismissStore() = default;

    static Mac_CheckerSessionDismissStore &shared();

    // The folded original, "→", the folded suggestion (checkerFoldedText); position, type and
    // message do not count.
    static QString key(const QString &original, const QString &suggestion);
    // A finding is anything with `original` and `suggestion` texts.
    template<typename Finding>
    static QString key(const Finding &finding)
    {
        return key(finding.original, finding.suggestion);
    }

    const QSet<QString> &keys() const;
    // Emits changed even when the finding was dismissed already.
    template<typename Finding>
    void dismiss(const Finding &finding)
    {
        insert(key(finding));
    }

Q_SIGNALS:
    // After every dismissal.
    void changed();

private:
    void insert(const QString &key);

    QSet<QString> m_keys;
};

} // namespace quillbox
