#pragma once

#include <QWidget>

namespace quillbox {

// The library window's rounded outline, laid over every child: it clears what the columns painted outside
// the rounded rectangle (so all four corners are round) and strokes the hairline on top of them. It covers its
// parent, stays the topmost child and takes no input.
class LibraryRoundedFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryRoundedFrame)

public:
    LibraryRoundedFrame(qreal radius, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};

} // namespace quillbox
