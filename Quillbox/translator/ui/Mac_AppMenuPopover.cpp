/*
 * Builds the app menu as a fixed column of four rows and turns pointer, click and key input into
 * signals, leaving the host to act on them. Hover changes drive the submenu requests, while clicks
 * are forwarded signal to signal. Keys not handled in keyPressEvent go on to Mac_MenuSurface. The
 * submenu's state comes back through the constructor and setRecentSubmenuOpen, which only alter
 * how the first row is drawn.
 */
#include "Quillbox/translator/ui/Mac_AppMenuPopover.h"

#include "Quillbox/design/Mac_DropdownDivider.h"
#include "Quillbox/translator/ui/Mac_AppMenuRow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quillbox {

Mac_AppMenuPopover::Mac_AppMenuPopover(bool isRecentSubmenuOpen, QWidget *parent)
    : Mac_MenuSurface(parent)
{
    setAccessibleName(tr("App menu"));
    // Entering the first entry opens the submenu and leaving it schedules the close; entering any
    // other entry closes the submenu at once, and leaving it does nothing.
    m_recentRow = new Mac_AppMenuRow(
        {.title = tr("Recent translations"), .showsChevron = true, .isActive = isRecentSubmenuOpen}, this);
    m_libraryRow = new Mac_AppMenuRow({.title = tr("Library")}, this);
    m_settingsRow = new Mac_AppMenuRow({.title = tr("Settings...")}, this);
    m_quitRow = new Mac_AppMenuRow({.title = tr("Quit")}, this);
    connect(m_recentRow, &Mac_AppMenuRow::hoverChanged, this, [this](bool entered) {
        if (entered)
            Q_EMIT openRecentSubmenuRequested();
        else
            Q_EMIT scheduleCloseRecentSubmenuRequested();
    });
    for (Mac_AppMenuRow *row : {m_libraryRow, m_settingsRow, m_quitRow}) {
        connect(row, &Mac_AppMenuRow::hoverChanged, this, [this](bool entered) {
            if (entered)
                Q_EMIT closeRecentSubmenuRequested();
        });
    }
    // A mouse click normally follows a hover, so the host can get this request again for a submenu
    // that is already open.
    connect(m_recentRow, &QAbstractButton::clicked, this, &Mac_AppMenuPopover::openRecentSubmenuRequested);
    connect(m_libraryRow, &QAbstractButton::clicked, this, &Mac_AppMenuPopover::libraryRequested);
    connect(m_settingsRow, &QAbstractButton::clicked, this, &Mac_AppMenuPopover::settingsRequested);
    connect(m_quitRow, &QAbstractButton::clicked, this, &Mac_AppMenuPopover::quitRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(m_recentRow);
    layout->addWidget(m_libraryRow);
    layout->addWidget(m_settingsRow);
    // The outer layout has no spacing, so a nested one gives the divider its gap of 4 on all
    // sides.
    auto *divider = new QVBoxLayout;
    divider->setContentsMargins(4, 4, 4, 4);
    divider->addWidget(new Mac_DropdownDivider(this));
    layout->addLayout(divider);
    layout->addWidget(m_quitRow);
    setFixedWidth(menuWidth);
    // Read only once the layout is filled: four rows of 32, 8 of outer margins and 8 around the
    // divider make 144, plus the divider's own height.
    setFixedHeight(layout->sizeHint().height());
}

Mac_AppMenuPopover::~Mac_AppMenuPopover() = default;

QList<QAbstractButton *> Mac_AppMenuPopover::keyboardEntries() const
{
    // Listed top to bottom as laid out in the constructor; a new row has to go into both to keep
    // them alike.
    return {m_recentRow, m_libraryRow, m_settingsRow, m_quitRow};
}

void Mac_AppMenuPopover::keyPressEvent(QKeyEvent *event)
{
    // What the entries leave while the menu itself has the keyboard: Right and Return on the
    // submenu's entry go into the submenu, Escape closes the menu.
    const bool onRecent = QApplication::focusWidget() == m_recentRow;
    switch (event->key()) {
    case Qt::Key_Right:
        // On the other rows Right is consumed without effect and does not reach the base class.
        if (onRecent)
            Q_EMIT enterRecentSubmenuRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!onRecent)
            break;
        Q_EMIT enterRecentSubmenuRequested();
        return;
    case Qt::Key_Escape:
        // Nothing touches the menu after this signal, as its receiver may already have deleted it.
        Q_EMIT closeRequested();
        return;
    default:
        break;
    }
    Mac_MenuSurface::keyPressEvent(event);
}

void Mac_AppMenuPopover::setRecentSubmenuOpen(bool open)
{
    m_recentRow->setActive(open);
}

} // namespace quillbox
