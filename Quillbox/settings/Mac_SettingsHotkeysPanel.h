#pragma once

#include <QWidget>

#include <optional>

class QKeyEvent;

namespace quillbox {

class Mac_GlobalHotkeyService;
class Mac_SettingsHotkeyChip;
class Mac_SettingsRow;
class StyledButton;

// The hot-key rows: the combination that opens the popup and its recorder. While recording, the
// global hot key is unregistered and the panel holds the keyboard, so every key press comes here
// and nowhere else; Escape cancels, a combination without Super, Alt or Ctrl is refused,
// and a valid one is stored under "macGlobalHotkey" and registered. Where the desktop bound another key
// and said so, the chip shows the desktop's. On a desktop that lets no program own a key there is no
// recorder: the row tells how to bind one in the desktop's own settings.
class Mac_SettingsHotkeysPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsHotkeysPanel)

public:
    static constexpr auto hotkeyStorage = "macGlobalHotkey";

    // Over the shared hot-key service unless given another.
    explicit Mac_SettingsHotkeysPanel(Mac_GlobalHotkeyService *hotkeys = nullptr, QWidget *parent = nullptr);
    // Ends a recording and registers the stored combination again.
    ~Mac_SettingsHotkeysPanel() override;

    bool isRecordingHotkey() const;
    std::optional<QString> hotkeyRecordError() const;
    QString rowSubtitle() const;
    // The chip's text; empty where there is no recorder.
    QString shortcutText() const;

    void toggleRecording();
    void startRecording();
    void stopRecording(bool restore);
    // Takes every key press while recording.
    void handleRecordedKey(const QKeyEvent &event);

Q_SIGNALS:
    void recordingChanged();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *shortcutControls();
    void refresh();

    Mac_GlobalHotkeyService &m_hotkeys;
    bool m_isRecordingHotkey = false;
    std::optional<QString> m_hotkeyRecordError;
    Mac_SettingsRow *m_row;
    // None where there is no recorder.
    Mac_SettingsHotkeyChip *m_chip = nullptr;
    StyledButton *m_editButton = nullptr;
};

} // namespace quillbox
