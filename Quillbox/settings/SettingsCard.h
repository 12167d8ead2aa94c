#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace quillbox {

// A rounded panel of the settings pages and the onboarding window: a fill of the appearance's
// colour under a hairline outline. Its children are laid out inside it as usual.
class SettingsCard : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsCard)

public:
    using Fill = std::function<QColor(ColorScheme)>;

    SettingsCard(qreal cornerRadius, Fill fill, QWidget *parent = nullptr);

    // The panel's rectangle within the widget; all of it unless a subclass leaves a margin.
    virtual QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
    Fill m_fill;
};

} // namespace quillbox
