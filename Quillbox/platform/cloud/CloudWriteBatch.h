#pragma once

#include "Quillbox/platform/cloud/CloudDocumentReference.h"
#include "Quillbox/platform/cloud/CloudValue.h"

#include <QList>

namespace quillbox {

// Writes gathered for one commit, applied all together or not at all.
class CloudWriteBatch
{
public:
    struct Write {
        CloudDocumentReference reference;
        CloudFields fields;
        bool operator==(const Write &other) const = default;
    };

    // A set with merge: the given fields replace stored ones, the others stay.
    CloudWriteBatch &setMerge(const CloudDocumentReference &reference, CloudFields fields);

    const QList<Write> &writes() const;
    qsizetype size() const;
    bool isEmpty() const;

private:
    QList<Write> m_writes;
};

} // namespace quillbox
