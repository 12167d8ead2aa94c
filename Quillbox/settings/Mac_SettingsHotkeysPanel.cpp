/*
 * Moves the hot-key row between two states, idle and recording, with m_isRecordingHotkey as the
 * switch. Starting takes the hot key off the service and grabs the keyboard; event then hands key
 * presses to handleRecordedKey, which cancels, refuses or accepts them. The stored text is what
 * the panel falls back on: a cancelled recording registers it again, and an accepted combination
 * is written there before the chip is redrawn. refresh copies the state into the row, the chip and
 * the button, so it has to run after the state has changed.
 */
#include "Quillbox/settings/Mac_SettingsHotkeysPanel.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/settings/HotkeyKeyCode.h"
#include "Quillbox/settings/Mac_SettingsHotkeyChip.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"
#include "Quillbox/shell/HotkeyCombo.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// One of these bits is enough, since the recorder tests the mask with a bitwise and. Shift is not
// among them, so Shift with a letter does not pass by itself.
constexpr quint32 requiredModifiers = HotkeyCombo::commandKey | HotkeyCombo::optionKey | HotkeyCombo::controlKey;

// Text that does not parse gives the default combination, so callers get one to register or to
// show in either case.
HotkeyCombo storedCombo()
{
    return parseHotkeyCombo(
               UserDefaults::standard().stringValue(QString::fromLatin1(Mac_SettingsHotkeysPanel::hotkeyStorage)))
        .value_or(HotkeyCombo::defaultCombo());
}

// Qt reports a modifier as a key press of its own: Ctrl+K arrives as Key_Control and then as
// Key_K. The recorder uses this to wait through the first of the two.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

// The service is kept by reference and used again in the destructor, so one passed in must outlive
// the panel.
Mac_SettingsHotkeysPanel::Mac_SettingsHotkeysPanel(Mac_GlobalHotkeyService *hotkeys, QWidget *parent)
    : QWidget(parent)
    , m_hotkeys(hotkeys ? *hotkeys : Mac_GlobalHotkeyService::shared())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Mac_SettingsSectionLabel(tr("Hotkeys"), nullptr, this));
    // Where the desktop keeps every key to itself, there is nothing to record: the row says what to do.
    if (m_hotkeys.letsUserChooseKey()) {
        // shortcutControls runs while the options are being built and sets m_chip and m_editButton
        // as it goes, so both exist by the time refresh is called below.
        m_row = new Mac_SettingsRow({.title = tr("Open Quillbox"), .hasAction = true, .trailing = shortcutControls()},
                                    this);
        connect(m_row, &Mac_SettingsRow::triggered, this, &Mac_SettingsHotkeysPanel::toggleRecording);
    } else {
        m_row = new Mac_SettingsRow({.title = tr("Open Quillbox")}, this);
    }
    layout->addWidget(m_row);
    connect(&m_hotkeys, &Mac_GlobalHotkeyService::triggerDescriptionChanged, this, &Mac_SettingsHotkeysPanel::refresh);
    // Must come after m_row is set, because refresh uses the row without a null check.
    refresh();
}

// The chip with the combination and the button that starts or cancels a recording.
QWidget *Mac_SettingsHotkeysPanel::shortcutControls()
{
    // Made without a parent: the row's layout adopts it, and the chip and the button go with it.
    auto *controls = new QWidget;
    auto *controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setSpacing(8);
    m_chip = new Mac_SettingsHotkeyChip(controls);
    m_editButton = new StyledButton(controls);
    m_editButton->setButtonStyle(PlainButtonStyle(11, FontWeight::semibold));
    m_editButton->setFixedSize(24, 24);
    // The button consumes its own clicks, so one on it does not also reach the row and toggle a
    // second time.
    connect(m_editButton, &QAbstractButton::clicked, this, &Mac_SettingsHotkeysPanel::toggleRecording);
    controlsLayout->addWidget(m_chip);
    controlsLayout->addWidget(m_editButton);
    return controls;
}

Mac_SettingsHotkeysPanel::~Mac_SettingsHotkeysPanel()
{
    // The child widgets still exist here, as QWidget's destructor deletes them after this body, so
    // the refresh inside stopRecording can still use them.
    if (m_isRecordingHotkey)
        stopRecording(true);
}

bool Mac_SettingsHotkeysPanel::isRecordingHotkey() const
{
    return m_isRecordingHotkey;
}

std::optional<QString> Mac_SettingsHotkeysPanel::hotkeyRecordError() const
{
    return m_hotkeyRecordError;
}

QString Mac_SettingsHotkeysPanel::rowSubtitle() const
{
    // Tested before the prompt, because a refused press leaves the recording on and the prompt
    // would otherwise hide the reason.
    if (m_hotkeyRecordError)
        return *m_hotkeyRecordError;
    if (m_isRecordingHotkey)
        return tr("Press a shortcut with Super, Alt, or Ctrl. Esc cancels.");
    if (!m_hotkeys.letsUserChooseKey())
        return tr("This desktop does not let programs own a key: a shortcut bound to the command quillbox in "
                  "its keyboard settings opens the popup.");
    return {};
}

QString Mac_SettingsHotkeysPanel::shortcutText() const
{
    return m_chip ? m_chip->keys() : QString();
}

void Mac_SettingsHotkeysPanel::toggleRecording()
{
    if (m_isRecordingHotkey)
        stopRecording(true);
    else
        startRecording();
}

void Mac_SettingsHotkeysPanel::startRecording()
{
    // A second start would unregister and grab again; a desktop that keeps its keys has no
    // recorder to start.
    if (m_isRecordingHotkey || !m_hotkeys.letsUserChooseKey())
        return;
    m_hotkeyRecordError.reset();
    m_isRecordingHotkey = true;
    // The old combination does nothing while a new one is recorded.
    m_hotkeys.unregister();
    // Key events now come to the panel whichever widget has the focus. stopRecording holds the
    // matching release, so a recording has to end through it.
    grabKeyboard();
    refresh();
    Q_EMIT recordingChanged();
}

// With restore the stored combination is registered again, as after a cancel. handleRecordedKey
// passes false and registers the new one itself.
void Mac_SettingsHotkeysPanel::stopRecording(bool restore)
{
    if (m_isRecordingHotkey)
        releaseKeyboard();
    // The flag is cleared before refresh, so the row is drawn idle, while the old value decides
    // whether the signal is due. A call outside a recording therefore emits nothing.
    const bool wasRecording = std::exchange(m_isRecordingHotkey, false);
    if (restore && m_hotkeys.hasEventHandler())
        m_hotkeys.registerHotkey(storedCombo());
    refresh();
    if (wasRecording)
        Q_EMIT recordingChanged();
}

void Mac_SettingsHotkeysPanel::handleRecordedKey(const QKeyEvent &event)
{
    // Tested before the modifiers, so Ctrl+Esc cancels as well and Escape cannot be recorded.
    if (event.key() == Qt::Key_Escape) {
        stopRecording(true);
        return;
    }
    // Modifiers come first and are not a combination; keys outside the key table cannot be held.
    const std::optional<quint32> keyCode = hotkeyKeyCode(event);
    if (isModifierKey(event.key()) || !keyCode)
        return;
    const quint32 modifiers = carbonModifiers(event.modifiers());
    // Shift+K leaves no bit of the mask set: the error is shown and the recording goes on, so the
    // next press is another try.
    if (!(modifiers & requiredModifiers)) {
        m_hotkeyRecordError = tr("Add Super, Alt, or Ctrl.");
        refresh();
        return;
    }
    const HotkeyCombo combo{.keyCode = *keyCode, .modifiers = modifiers};
    // Written before stopRecording, whose refresh may read the stored combination for the chip and
    // would otherwise show the old one.
    UserDefaults::standard().setValue(QString::fromLatin1(hotkeyStorage), combo.textForm());
    stopRecording(false);
    if (m_hotkeys.hasEventHandler())
        m_hotkeys.registerHotkey(combo);
}

bool Mac_SettingsHotkeysPanel::event(QEvent *event)
{
    // Caught here and not in keyPressEvent, because QWidget::event would first use Tab to move the
    // focus.
    if (m_isRecordingHotkey) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // No shortcut of the window runs while the keys are recorded.
            event->accept();
            return true;
        case QEvent::KeyPress:
            handleRecordedKey(*static_cast<QKeyEvent *>(event));
            return true;
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void Mac_SettingsHotkeysPanel::hideEvent(QHideEvent *event)
{
    // A hidden panel must not keep the keyboard, or keys would vanish into a recorder nobody sees.
    if (m_isRecordingHotkey)
        stopRecording(true);
    QWidget::hideEvent(event);
}

void Mac_SettingsHotkeysPanel::refresh()
{
    m_row->setSubtitle(rowSubtitle());
    // The chip and the button are created together, so this one test covers both.
    if (!m_chip)
        return;
    // The desktop's own words for the key, where it chose one.
    m_chip->setKeys(m_isRecordingHotkey ? tr("Press keys...")
                                        : m_hotkeys.triggerDescription().value_or(storedCombo().displayText()));
    m_chip->setRecording(m_isRecordingHotkey);
    const QColor tint = withOpacity(Palette::textPrimary().resolve(Appearance::of(this)), 0.85);
    m_editButton->setLabel(
        ButtonLabel()
            .symbol(m_isRecordingHotkey ? QStringLiteral("xmark") : QStringLiteral("pencil"), 11, FontWeight::semibold)
            .color(tint));
    m_editButton->setAccessibleName(m_isRecordingHotkey ? tr("Cancel recording") : tr("Record a new shortcut"));
}

} // namespace quillbox
