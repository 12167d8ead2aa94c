#pragma once

#include <QAbstractButton>

namespace quillbox {

// One entry of the popup's app menu, 32 high: the title and, for an entry that opens a submenu, a
// chevron. An active entry (its submenu is shown) is drawn on the accent colour in white, also
// while hovered; otherwise the hover highlight follows the pointer, and the keyboard while the
// entry has it.
class Mac_AppMenuRow : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AppMenuRow)

public:
    static constexpr int rowHeight = 32;

    struct Options {
        QString title;
        bool showsChevron = false;
        bool isActive = false;
    };

    explicit Mac_AppMenuRow(Options options, QWidget *parent = nullptr);
    ~Mac_AppMenuRow() override;

    bool isActive() const { return m_options.isActive; }
    void setActive(bool isActive);
    bool isHovered() const { return m_isHovered; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // True when the pointer enters and false when it leaves (onHoverChanged).
    void hoverChanged(bool entered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(bool hovered);

    Options m_options;
    bool m_isHovered = false;
};

} // namespace quillbox
