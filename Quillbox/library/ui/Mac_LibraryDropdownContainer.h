#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quillbox {

class PanelShadow;

// The floating glass panel of the library's two dropdowns: the content padded 4 pt at a fixed
// width, its height following the content, with a soft shadow below. It never closes itself; the
// layer under it takes the click that does.
class Mac_LibraryDropdownContainer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryDropdownContainer)

public:
    // The shadow is painted by a sibling in parent, so give the container its final parent here.
    Mac_LibraryDropdownContainer(qreal width, QWidget *parent);
    ~Mac_LibraryDropdownContainer() override;

    // The content goes here, top to bottom.
    QVBoxLayout *contentLayout() const { return m_layout; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitContentHeight();

    qreal m_width;
    QVBoxLayout *m_layout;
    QPointer<PanelShadow> m_shadow;
};

} // namespace quillbox
