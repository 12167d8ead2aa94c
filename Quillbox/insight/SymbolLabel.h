#pragma once

#include "Quillbox/design/FontWeight.h"

#include <QColor>
#include <QWidget>

namespace quillbox {

// One symbol at a font size, in a box of that size, as a still image beside a text.
class SymbolLabel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SymbolLabel)

public:
    SymbolLabel(QString name, qreal pointSize, FontWeight weight, QColor color, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
    FontWeight m_weight;
    QColor m_color;
};

} // namespace quillbox
