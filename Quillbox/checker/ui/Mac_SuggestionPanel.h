#pragma once

#include "Quillbox/checker/ui/Mac_SuggestionPopoverView.h"

#include <QPointer>
#include <QWidget>

namespace quillbox {

// The floating window that holds the current suggestion card: above the overlay, unmanaged, never focused,
// so the application being typed in keeps the keyboard while the card's buttons are clicked. It paints the
// card's shadow around it; where no compositor blends it, it is shaped to the card and goes without.
class Mac_SuggestionPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SuggestionPanel)

public:
    Mac_SuggestionPanel();

    // Replaces the card shown; the panel owns it from here.
    void setContent(Mac_SuggestionPopoverView *view);
    Mac_SuggestionPopoverView *content() const { return m_view; }

    // Puts the card (not its shadow) at this frame in screen coordinates.
    void setCardFrame(const QRect &frame);
    QRect cardFrame() const;

    void orderFront();
    void orderOut();

    // How far the shadow reaches around the card.
    static int shadowMargin();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateShape();

    QPointer<Mac_SuggestionPopoverView> m_view;
};

} // namespace quillbox
