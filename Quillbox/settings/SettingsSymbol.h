#pragma once

#include "Quillbox/design/FontWeight.h"

#include <QWidget>

namespace quillbox {

// A row's trailing symbol (a chevron, the update arrows), semibold in the secondary colour.
class SettingsSymbol : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsSymbol)

public:
    SettingsSymbol(QString name, qreal pointSize, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
};

} // namespace quillbox
