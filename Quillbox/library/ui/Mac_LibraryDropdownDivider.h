#pragma once

#include <QWidget>

namespace quillbox {

// The hairline between the sections of a library dropdown, with 5 pt above and below it.
class Mac_LibraryDropdownDivider : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryDropdownDivider)

public:
    explicit Mac_LibraryDropdownDivider(QWidget *parent = nullptr);
};

} // namespace quillbox
