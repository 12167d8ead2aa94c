#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QLabel>

#include <functional>

namespace quillbox {

// A wrapping label of the insight panels whose colour follows the appearance. Its text is always
// plain: gateway answers are shown as they stand, never read as markup.
class InsightLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(InsightLabel)

public:
    using Color = std::function<QColor(ColorScheme)>;

    InsightLabel(const QString &text, const QFont &font, Color color, QWidget *parent = nullptr);

    // Lets the user select and copy the text.
    InsightLabel *selectable();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    Color m_color;
};

} // namespace quillbox
