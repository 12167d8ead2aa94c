#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QAbstractButton>

namespace quillbox {

// One selectable row of a dropdown, 32 points high: the title (accent with a trailing checkmark when it is the
// current choice) and a hover highlight, which a dropdown moved through by arrows also turns on for the row the
// keyboard is on. The whole row is the click target; connect clicked to the action.
class Mac_DropdownRow : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_DropdownRow)

public:
    Mac_DropdownRow(const QString &title, bool isActive, QWidget *parent = nullptr);

    bool isActive() const { return m_isActive; }
    void setActive(bool isActive);
    bool isHovered() const { return m_isHovered; }
    bool isHighlighted() const { return m_isHighlighted; }
    void setHighlighted(bool isHighlighted);

    static void paint(QPainter &painter, const QRectF &rect, const QString &title, bool isActive, bool isHovered,
                      ColorScheme scheme);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_isActive;
    bool m_isHovered = false;
    bool m_isHighlighted = false;
};

} // namespace quillbox
