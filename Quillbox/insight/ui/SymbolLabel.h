#pragma once

#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/design/FontWeight.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace quillbox {

// One symbol at a font size, in a box of that size, as a still image beside a text. Its colour is
// chosen for the scheme it is painted in, so it follows a switch between light and dark.
class SymbolLabel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SymbolLabel)

public:
    SymbolLabel(QString name, qreal pointSize, FontWeight weight, std::function<QColor(ColorScheme)> color,
                QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_pointSize;
    FontWeight m_weight;
    std::function<QColor(ColorScheme)> m_color;
};

} // namespace quillbox
