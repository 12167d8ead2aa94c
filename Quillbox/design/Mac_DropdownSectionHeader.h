#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QWidget>

namespace quillbox {

// A small upper-case caption above a group of dropdown rows.
class Mac_DropdownSectionHeader : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_DropdownSectionHeader)

public:
    explicit Mac_DropdownSectionHeader(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }

    static void paint(QPainter &painter, const QRectF &rect, const QString &title, ColorScheme scheme);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

} // namespace quillbox
