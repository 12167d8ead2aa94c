#pragma once

#include <QWidget>

namespace quillbox {

// A 1-pt line in the hairline colour, across (horizontal) or down (vertical) the space it is given.
class LibraryHairline : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryHairline)

public:
    explicit LibraryHairline(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillbox
