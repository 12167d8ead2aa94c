#pragma once

#include <QWidget>

namespace quillbox {

// A 1-point hairline between the search row and the list.
class Mac_DropdownDivider : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_DropdownDivider)

public:
    explicit Mac_DropdownDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillbox
