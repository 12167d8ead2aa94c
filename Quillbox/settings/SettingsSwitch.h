#pragma once

#include <QAbstractButton>

namespace quillbox {

// The on/off switch of the settings rows, tinted with the accent colour when on.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsSwitch)

public:
    // The accessible name says what it switches; the switch shows no label.
    explicit SettingsSwitch(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillbox
