#pragma once

#include "Quillbox/insight/model/RecognizedText.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace quillbox {

class AppState;
class BXProgressView;
class ImageTranslateCanvas;
class StyledButton;

// The image-translation window's content: the captured picture (handed over in memory beside
// AppState's updateImageForTranslate request, or through setImage) in a zoomable view, its lines of
// text recognised on the device, translated at the gateway into AppState's image-text language and
// painted over the lines they replace. A newer picture supersedes every earlier run: only the run of
// the picture on screen writes its boxes and translations, and nothing is written once the window
// has closed. GUI thread only.
class Mac_ImageTranslateView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_ImageTranslateView)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY inProgressChanged)
    Q_PROPERTY(bool showTranslated READ showTranslated WRITE setShowTranslated NOTIFY showTranslatedChanged)
    Q_PROPERTY(double imageScale READ imageScale WRITE setImageScale NOTIFY imageScaleChanged)

public:
    // How the last run ended, as its status line says.
    enum class Status { none, noTextFound, translationFailed };

    static constexpr int minimumWidth = 920;
    static constexpr int minimumHeight = 560;

    explicit Mac_ImageTranslateView(AppState &appState, QWidget *parent = nullptr);
    ~Mac_ImageTranslateView() override;

    // Shows the picture and starts recognising and translating it. A null image keeps the picture on
    // screen and clears its boxes.
    void setImage(const QImage &image);

    QImage image() const { return m_image; }
    // Zero until a picture has been shown.
    QSize imageSize() const { return m_imageSize; }
    const QList<RecognizedText> &rectangles() const { return m_rectangles; }
    bool inProgress() const { return m_inProgress; }
    Status status() const { return m_status; }
    // "No text found", "Translation failed" or empty.
    QString statusText() const;

    bool showTranslated() const { return m_showTranslated; }
    void setShowTranslated(bool showTranslated);
    double imageScale() const { return m_imageScale; }
    // Held within ImageZoom's bounds.
    void setImageScale(double scale);

    void zoomIn();
    void zoomOut();
    void resetZoom();

Q_SIGNALS:
    void inProgressChanged(bool inProgress);
    void rectanglesChanged();
    void showTranslatedChanged(bool showTranslated);
    void imageScaleChanged(double imageScale);
    void statusChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Takes the picture while AppState's request is raised.
    void handleImageRequest(bool requested);
    // Shows the picture waiting beside AppState's request, and lowers the request.
    void takeRequestedImage();
    QCoro::Task<> translateImageText(QImage image, quint64 generation);
    // True while the run of this generation is the current one and the window is open.
    bool isCurrent(quint64 generation) const;
    void setInProgress(bool inProgress);
    void setRectangles(QList<RecognizedText> rectangles);
    void setStatus(Status status);
    void finishRun(Status status);
    // Zooms to the factor keeping the picture's point under anchor (viewport coordinates) still.
    void zoomAround(double scale, QPointF anchor);
    void buildToolbar(QWidget *parent);
    void installShortcuts();
    void layoutOverlays();

    AppState &m_appState;
    QImage m_image;
    QSize m_imageSize;
    QList<RecognizedText> m_rectangles;
    bool m_inProgress = false;
    // Hidden while a capture's region is picked, to be shown again after.
    bool m_hiddenForPicking = false;
    bool m_showTranslated = true;
    double m_imageScale = 1.0;
    Status m_status = Status::none;
    // Raised by every picture and by closing the window; a run writes only while it holds the latest.
    quint64 m_generation = 0;
    // A partial step of a high-resolution wheel, kept until it adds up to a whole one.
    double m_wheelSteps = 0;

    QWidget *m_content;
    QScrollArea *m_zoomContainer;
    ImageTranslateCanvas *m_canvas;
    QWidget *m_toolbar;
    StyledButton *m_translatedButton;
    StyledButton *m_originalButton;
    StyledButton *m_zoomOutButton = nullptr;
    BXProgressView *m_busyIndicator;
    QWidget *m_statusLine;
};

} // namespace quillbox
