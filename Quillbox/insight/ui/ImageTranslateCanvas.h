#pragma once

#include "Quillbox/insight/model/RecognizedText.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace quillbox {

// The picture at the zoom factor, with every translated box and its translation painted over it while the
// translated view is on. Coordinates inside are image pixels; one pixel is one point at factor 1.
// Tab reaches it while it shows recognised lines; the arrow keys, Home and End then move from line to
// line, the current one ringed, and a screen reader hears each line's text as shown.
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

    const QList<RecognizedText> &rectangles() const { return m_rectangles; }
    // The line the keys are on; none before a line is shown.
    std::optional<int> currentLine() const { return m_currentLine; }
    // The line's text as it is shown: the translation while the translated view shows one, else the original.
    QString shownText(int line) const;
    // The line's outline on the canvas, in widget coordinates.
    QRect lineRect(int line) const;

Q_SIGNALS:
    // The keys moved to a line lying in rect (widget coordinates).
    void currentLineMoved(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintBox(QPainter &painter, const RecognizedText &box) const;
    void paintTranslation(QPainter &painter, const RecognizedText &box);
    void resizeToScale();
    void setCurrentLine(int line);
    // Tells a screen reader which line has the keyboard.
    void announceCurrentLine();

    QImage m_image;
    QList<RecognizedText> m_rectangles;
    // Fitting is costly and its result depends on the text and frame only.
    QHash<QUuid, qreal> m_pointSizes;
    bool m_showTranslated = true;
    double m_scale = 1.0;
    std::optional<int> m_currentLine;
};

} // namespace quillbox
