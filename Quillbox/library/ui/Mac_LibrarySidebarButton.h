#pragma once

#include "Quillbox/library/model/Mac_LibrarySidebarTarget.h"

#include <QAbstractButton>
#include <QString>

#include <optional>

namespace quillbox {

class Mac_LibraryViewModel;
class StyledButton;

// One row of the sidebar: a symbol, the title and the count, which gives way to a "..." menu
// holding Delete while the row is hovered or the row or its menu button has the keyboard. The
// hover marker is the view model's shared one, so at most one row shows the hover look. Tab
// reaches the menu button right after its row even while it is not shown.
class Mac_LibrarySidebarButton : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibrarySidebarButton)

public:
    struct Row {
        QString id;
        QString icon;
        QString title;
        // None while the library is still being read.
        std::optional<int> count = 0;
        bool isActive = false;
        std::optional<Mac_LibrarySidebarTarget> deleteTarget;
        qreal iconSize = 14;
        qreal fontSize = 12.5;
        qreal height = 28;
        bool operator==(const Row &) const = default;
    };

    explicit Mac_LibrarySidebarButton(Mac_LibraryViewModel &viewModel, QWidget *parent = nullptr);

    void setRow(const Row &row);
    const Row &row() const { return m_row; }
    bool isHovered() const;
    bool isMoreButtonShown() const;
    // The pointer is over the more-button, which then draws its hover fill.
    bool isMoreButtonHovered() const;
    StyledButton *moreButton() const { return m_moreButton; }
    // The hover marker moved: show or hide the more-button.
    void refreshHover();

    QSize sizeHint() const override;

Q_SIGNALS:
    // Delete was chosen in the more-button's menu (onRequestDelete).
    void deleteRequested(const Mac_LibrarySidebarTarget &target);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_focusFromKeyboard = false;
    void openMoreMenu();
    // The hover marker all rows share: the id of the row under the pointer.
    const std::optional<QString> &hoveredItem() const;
    void setHoveredItem(const std::optional<QString> &item);

    Mac_LibraryViewModel &m_viewModel;
    Row m_row;
    StyledButton *m_moreButton;
    bool m_moreShown = false;
};

} // namespace quillbox
