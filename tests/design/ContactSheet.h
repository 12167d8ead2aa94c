#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QPainter;
class QWidget;

namespace quillbox::test {

// A labelled sheet of component renders for reviewers: sections of cells, each cell drawn on the backdrop of its
// colour scheme, written as a 2x PNG under the screenshot folder.
class ContactSheet
{
public:
    using Draw = std::function<void(QPainter &painter, const QRectF &cell)>;

    explicit ContactSheet(QString title, qreal width = 1100);

    void section(const QString &title);
    // Paints draw with the scheme forced, inside a cell of size.
    void add(const QString &label, ColorScheme scheme, QSizeF size, Draw draw);
    // Renders the widget (sized to size) with the scheme forced.
    void addWidget(const QString &label, ColorScheme scheme, QSizeF size, QWidget &widget);

    QImage render() const;
    // The labels of the cells whose drawing leaves their backdrop as it was.
    QStringList blankCells() const;
    // Saves under QUILLBOX_SCREENSHOT_DIR/design/<name>.png; returns the path, empty on failure.
    QString save(const QString &name) const;

private:
    struct Cell {
        QString label;
        ColorScheme scheme;
        QSizeF size;
        Draw draw;
    };
    struct Section {
        QString title;
        QVector<Cell> cells;
    };

    QString m_title;
    qreal m_width;
    QVector<Section> m_sections;
};

} // namespace quillbox::test
