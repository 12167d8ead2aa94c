#pragma once

#include <QWidget>

namespace quillbox {

// A one-point rule across the panel in the hairline colour, with space above it.
class SettingsHairline : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsHairline)

public:
    explicit SettingsHairline(int topPadding, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_topPadding;
};

} // namespace quillbox
