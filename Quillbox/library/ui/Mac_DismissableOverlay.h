#pragma once

#include <QWidget>

namespace quillbox {

// An invisible layer over an area that shows a floating view (a dropdown) and emits dismissed when
// the user clicks anywhere in the area outside it. The owner sizes the overlay to the area and
// places the content inside it; presses on the content go to the content.
class Mac_DismissableOverlay : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_DismissableOverlay)

public:
    explicit Mac_DismissableOverlay(QWidget *parent);

    // The content becomes the overlay's child, at the top leading corner until the owner moves it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    // The owner usually deletes the overlay from here.
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_content = nullptr;
};

} // namespace quillbox
