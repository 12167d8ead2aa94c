#pragma once

#include <QWidget>

namespace quillbox {

// The key-combination chip of the hot-key row: the keys verbatim in a small monospaced face,
// in the accent colour with an accent outline while a new combination is being recorded.
class Mac_SettingsHotkeyChip : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsHotkeyChip)

public:
    explicit Mac_SettingsHotkeyChip(QWidget *parent = nullptr);

    QString keys() const;
    void setKeys(const QString &keys);
    bool isRecording() const;
    void setRecording(bool recording);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_keys;
    bool m_isRecording = false;
};

} // namespace quillbox
