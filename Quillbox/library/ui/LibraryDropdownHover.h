#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillbox {

class Mac_LibraryDropdownRow;

// Which row of a library dropdown the pointer rests on: entering a row highlights it alone,
// leaving any row clears it. Rows are told apart by row, not key, since keys may repeat.
class LibraryDropdownHover : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryDropdownHover)

public:
    explicit LibraryDropdownHover(QObject *parent = nullptr);

    void watch(Mac_LibraryDropdownRow *row);
    // The rows are going: forget them and the hovered key.
    void clear();
    const QList<Mac_LibraryDropdownRow *> &rows() const { return m_rows; }
    const std::optional<QString> &hoveredRow() const { return m_hoveredRow; }

private:
    void setHovered(Mac_LibraryDropdownRow *row);

    QList<Mac_LibraryDropdownRow *> m_rows;
    std::optional<QString> m_hoveredRow;
};

} // namespace quillbox
