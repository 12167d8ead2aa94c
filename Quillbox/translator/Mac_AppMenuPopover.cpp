#include "Quillbox/translator/Mac_AppMenuPopover.h"

#include "Quillbox/design/Mac_DropdownDivider.h"
#include "Quillbox/translator/Mac_AppMenuRow.h"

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

bool Mac_AppMenuPopover::event(QEvent *event)
{
    // Escape closes the menu before the popup that holds it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return Mac_MenuSurface::event(event);
}

void Mac_AppMenuPopover::keyPressEvent(QKeyEvent *event)
{
    // What the entries leave: Return, Escape and the arrows while the menu itself has the keyboard.
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *row = qobject_cast<Mac_AppMenuRow *>(QApplication::focusWidget()); row && isAncestorOf(row))
            row->click();
        return;
    case Qt::Key_Escape:
        run(m_actions.onClose);
        return;
    default:
        Mac_MenuSurface::keyPressEvent(event);
    }
}

bool Mac_AppMenuPopover::focusNextPrevChild(bool next)
{
    // The keyboard goes round the entries and never leaves the menu while it is open.
    if (!isVisible())
        return Mac_MenuSurface::focusNextPrevChild(next);
    const QList<Mac_AppMenuRow *> rows{m_recentRow, m_libraryRow, m_settingsRow, m_quitRow};
    const qsizetype current = rows.indexOf(qobject_cast<Mac_AppMenuRow *>(QApplication::focusWidget()));
    const qsizetype count = rows.size();
    const qsizetype target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
    rows.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Mac_AppMenuPopover::setRecentSubmenuOpen(bool open)
{
    m_recentRow->setActive(open);
}

} // namespace quillbox
