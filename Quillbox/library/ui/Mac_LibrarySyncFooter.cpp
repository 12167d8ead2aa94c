/*
 * Shows the sync state as a coloured label, with a spinner while syncing and a tooltip for the
 * details. The status object drives it: each state change runs render(), which derives all that is
 * shown from one copy of the state. A palette change runs the same path to pick up the other
 * scheme's colours, and the tooltip is worked out once more just before it appears. The status is
 * held by reference and must outlive the footer.
 */
#include "Quillbox/library/ui/Mac_LibrarySyncFooter.h"

#include "Quillbox/core/RelativeDateFormatter.h"
#include "Quillbox/design/ActivitySpinner.h"
#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/store/WordCloudSyncStatus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace quillbox {

// Each child takes an earlier member as its parent, so the members' order in the class matters.
// The spinner starts without a valid colour; the render() call at the end of the constructor
// supplies one.
Mac_LibrarySyncFooter::Mac_LibrarySyncFooter(WordCloudSyncStatus &status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
    , m_stack(new QWidget(this))
    , m_spinnerFrame(new QWidget(m_stack))
    , m_spinner(new ActivitySpinner(QColor(), m_spinnerFrame))
    , m_label(new QLabel(m_stack))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first and pushes the stack to the trailing end.
    layout->addStretch(1);
    layout->addWidget(m_stack);
    auto *stack = new QHBoxLayout(m_stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // The small spinner at 55 % in a 12-pt frame.
    m_spinnerFrame->setFixedSize(12, 12);
    m_spinner->setGeometry(QRect(1, 1, 10, 10));
    stack->addWidget(m_spinnerFrame);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Fonts::system(11, FontWeight::medium));
    stack->addWidget(m_label);
    m_stack->installEventFilter(this);
    connect(&m_status, &WordCloudSyncStatus::stateChanged, this, &Mac_LibrarySyncFooter::render);
    render();
}

QString Mac_LibrarySyncFooter::syncStatusHelp(const WordCloudSyncState &state)
{
    switch (state.kind()) {
    case WordCloudSyncState::Case::Synced:
        // A synced state without a date passes an invalid one on to the formatter.
        return tr("Last synced %1.").arg(relativeDateText(state.date().value_or(QDateTime())));
    case WordCloudSyncState::Case::Failed:
        // Without a description the result is empty, and Qt then shows no tooltip.
        return state.failureDescription().value_or(QString());
    case WordCloudSyncState::Case::Idle:
        return tr("Firebase sync has not run yet.");
    case WordCloudSyncState::Case::Syncing:
        return tr("Syncing Library with Firebase.");
    case WordCloudSyncState::Case::Unavailable:
        break;
    }
    return tr("Firebase sync is unavailable until the user is signed in.");
}

QColor Mac_LibrarySyncFooter::stateColor(const WordCloudSyncState &state, ColorScheme scheme)
{
    const QColor secondary = Palette::textSecondary().resolve(scheme);
    switch (state.kind()) {
    case WordCloudSyncState::Case::Synced:
    case WordCloudSyncState::Case::Syncing:
        return secondary;
    case WordCloudSyncState::Case::Failed:
        return Palette::danger().resolve(scheme);
    case WordCloudSyncState::Case::Idle:
    case WordCloudSyncState::Case::Unavailable:
        break;
    }
    return withOpacity(secondary, 0.72);
}

QString Mac_LibrarySyncFooter::text() const
{
    return m_label->text();
}

bool Mac_LibrarySyncFooter::isSpinnerShown() const
{
    // Asks for the frame's own flag, as isVisible() would also be false while the window is not on
    // screen.
    return !m_spinnerFrame->isHidden();
}

void Mac_LibrarySyncFooter::render()
{
    const WordCloudSyncState state = m_status.state();
    const ColorScheme scheme = Appearance::of(this);
    // A hidden frame drops out of the layout along with its gap, so the label stands alone in the
    // other states.
    m_spinnerFrame->setVisible(state.kind() == WordCloudSyncState::Case::Syncing);
    m_spinner->setTint(Palette::textSecondary().resolve(scheme));
    m_label->setText(state.displayText());
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, stateColor(state, scheme));
    // Set on the label only. On the footer itself it would raise another PaletteChange and bring
    // changeEvent() back here.
    m_label->setPalette(palette);
    const QString help = syncStatusHelp(state);
    m_stack->setToolTip(help);
    m_label->setAccessibleDescription(help);
}

bool Mac_LibrarySyncFooter::eventFilter(QObject *watched, QEvent *event)
{
    // The synced tooltip's relative time is as of when it is shown.
    if (watched == m_stack && event->type() == QEvent::ToolTip)
        m_stack->setToolTip(syncStatusHelp(m_status.state()));
    // Passed on rather than consumed: the stack then shows the tooltip with the text just set.
    return QWidget::eventFilter(watched, event);
}

void Mac_LibrarySyncFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        render();
}

} // namespace quillbox
