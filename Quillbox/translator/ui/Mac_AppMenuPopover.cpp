#include "Quillbox/translator/ui/Mac_AppMenuPopover.h"

#include "Quillbox/design/Mac_DropdownDivider.h"
#include "Quillbox/translator/ui/Mac_AppMenuRow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// Runs the action when there is one; the host may delete the menu from it.
void run(const std::function<void()> &action)
{
    if (action) {
        const auto copy = action;
        copy();
    }
}

} // namespace

Mac_AppMenuPopover::Mac_AppMenuPopover(bool isRecentSubmenuOpen, Actions actions, QWidget *parent)
    : Mac_MenuSurface(parent)
    , m_actions(std::move(actions))
{
    setAccessibleName(tr("App menu"));
    // Entering the first entry opens the submenu and leaving it schedules the close; entering any
    // other entry closes the submenu at once, and leaving it does nothing.
    const auto closeSubmenuOnEnter = [this](bool entered) {
        if (entered)
            run(m_actions.onCloseRecentSubmenu);
    };
    m_recentRow = new Mac_AppMenuRow({.title = tr("Recent translations"),
                                      .showsChevron = true,
                                      .isActive = isRecentSubmenuOpen,
                                      .onHoverChanged =
                                          [this](bool entered) {
                                              run(entered ? m_actions.onOpenRecentSubmenu
                                                          : m_actions.onScheduleCloseRecentSubmenu);
                                          }},
                                     this);
    m_libraryRow = new Mac_AppMenuRow({.title = tr("Library"), .onHoverChanged = closeSubmenuOnEnter}, this);
    m_settingsRow = new Mac_AppMenuRow({.title = tr("Settings..."), .onHoverChanged = closeSubmenuOnEnter}, this);
    m_quitRow = new Mac_AppMenuRow({.title = tr("Quit"), .onHoverChanged = closeSubmenuOnEnter}, this);
    connect(m_recentRow, &QAbstractButton::clicked, this, [this] { run(m_actions.onOpenRecentSubmenu); });
    connect(m_libraryRow, &QAbstractButton::clicked, this, [this] { run(m_actions.onLibrary); });
    connect(m_settingsRow, &QAbstractButton::clicked, this, [this] { run(m_actions.onSettings); });
    connect(m_quitRow, &QAbstractButton::clicked, this, [this] { run(m_actions.onQuit); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(m_recentRow);
    layout->addWidget(m_libraryRow);
    layout->addWidget(m_settingsRow);
    auto *divider = new QVBoxLayout;
    divider->setContentsMargins(4, 4, 4, 4);
    divider->addWidget(new Mac_DropdownDivider(this));
    layout->addLayout(divider);
    layout->addWidget(m_quitRow);
    setFixedWidth(menuWidth);
    setFixedHeight(layout->sizeHint().height());
}

Mac_AppMenuPopover::~Mac_AppMenuPopover() = default;

QList<QAbstractButton *> Mac_AppMenuPopover::keyboardEntries() const
{
    return {m_recentRow, m_libraryRow, m_settingsRow, m_quitRow};
}

void Mac_AppMenuPopover::keyPressEvent(QKeyEvent *event)
{
    // What the entries leave while the menu itself has the keyboard: Right and Return on the
    // submenu's entry go into the submenu, Escape closes the menu.
    const bool onRecent = QApplication::focusWidget() == m_recentRow;
    switch (event->key()) {
    case Qt::Key_Right:
        if (onRecent)
            run(m_actions.onEnterRecentSubmenu);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!onRecent)
            break;
        run(m_actions.onEnterRecentSubmenu);
        return;
    case Qt::Key_Escape:
        run(m_actions.onClose);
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
