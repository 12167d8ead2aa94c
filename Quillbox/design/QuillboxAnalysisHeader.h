/*
 * Declares a fixed-size header widget whose dimensions come from the caller through Measures, with
 * a colour that does not follow the scheme by itself.
 */
#pragma once

#include <QColor>
#include <QWidget>

namespace quillbox {

// The badge in front of the upper-case section title "Analysis".
class QuillboxAnalysisHeader : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QuillboxAnalysisHeader)

public:
    struct Measures {
        qreal badgeHeight;
        // Shifts the badge right, and the title with it.
        qreal badgeLeadingOffset;
        // Also sets the title's letter spacing.
        qreal labelFontSize;
        qreal spacing;
    };

    QuillboxAnalysisHeader(QColor foregroundColor, Measures measures, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QString title() const;

    QColor m_foregroundColor;
    Measures m_measures;
};

} // namespace quillbox
