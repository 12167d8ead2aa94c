#pragma once

#include "Quillbox/insight/RecognizedText.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QUuid>
#include <QWidget>

namespace quillbox {

// The picture at the zoom factor, with every translated box and its translation painted over it while the
// translated view is on. Coordinates inside are image pixels; one pixel is one point at factor 1.
class ImageTranslateCanvas : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ImageTranslateCanvas)

public:
    explicit ImageTranslateCanvas(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void setRectangles(const QList<RecognizedText> &rectangles);
    void setShowTranslated(bool showTranslated);
    void setScale(double scale);

    // The translation's size in points: the largest from 500 down to 5 at which its lines, wrapped to
    // the frame's width, fit the frame.
    static qreal fittedPointSize(const QString &text, QSizeF frame);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBox(QPainter &painter, const RecognizedText &box) const;
    void paintTranslation(QPainter &painter, const RecognizedText &box);
    void resizeToScale();

    QImage m_image;
    QList<RecognizedText> m_rectangles;
    // Fitting is costly and its result depends on the text and frame only.
    QHash<QUuid, qreal> m_pointSizes;
    bool m_showTranslated = true;
    double m_scale = 1.0;
};

} // namespace quillbox
