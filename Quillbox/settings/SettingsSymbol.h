#pragma once

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/FontWeight.h"

#include <QWidget>

namespace quillbox {

// A row's trailing symbol (a chevron, the update arrows), semibold in the secondary colour unless
// given another.
class SettingsSymbol : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsSymbol)

public:
    SettingsSymbol(QString name, qreal pointSize, QWidget *parent = nullptr);
    SettingsSymbol(QString name, qreal pointSize, AdaptiveColor color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    AdaptiveColor color() const { return m_color; }
    void setSymbol(const QString &name, const AdaptiveColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
    AdaptiveColor m_color;
};

} // namespace quillbox
