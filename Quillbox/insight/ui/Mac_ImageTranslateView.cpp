/*
 * Shows a picture with its recognised text lines in a zoomable scroll area, and runs text
 * recognition and then translation on it. Pictures come from AppState through handleImageRequest()
 * to setImage(), which starts the coroutine translateImageText(). Its results reach the canvas
 * through setRectangles(), and finishRun() sets the status line and ends the busy state.
 * m_generation ties this together: a new picture or a closed window raises it, and a run that
 * wakes up with an older number drops its results. Buttons, shortcuts, wheel and pinch all zoom
 * through zoomAround().
 */
#include "Quillbox/insight/ui/Mac_ImageTranslateView.h"

#include "Quillbox/chrome/Mac_WindowChromeConfigurator.h"
#include "Quillbox/chrome/Mac_WindowTitleBar.h"
#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXProgressView.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_TranslatorSurfaceBackground.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/model/AppleVisionOcr.h"
#include "Quillbox/insight/model/ImageZoom.h"
#include "Quillbox/insight/ui/ImageToolbarButtonStyle.h"
#include "Quillbox/insight/ui/ImageTranslateCanvas.h"
#include "Quillbox/shell/AppState.h"

#include <QGestureEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcImageTranslate, "insight.imagetranslate")

constexpr qreal cornerRadius = 16;
constexpr int toolbarTopPadding = 16;

// The toolbar's near-black rounded plate.
class ToolbarPlate : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::roundedRect(rect(), 10), Palette::nearBlack());
    }
};

// The one line that tells why a run shows no translations; a label, so a screen reader reads it
// and hears it change.
class StatusLine : public QLabel
{
public:
    explicit StatusLine(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setObjectName(QStringLiteral("image.status"));
    }

    void setStatusText(const QString &text)
    {
        // The width is measured with the font paintEvent() draws with, so the two must change
        // together. A text 100 wide gives a line of 132 by 32, which leaves 16 free at either
        // side. An empty text hides the line.
        const QFontMetricsF metrics(Fonts::system(13, FontWeight::medium));
        setFixedSize(QSizeF(metrics.horizontalAdvance(text) + 32, 32).toSize());
        setText(text);
        setVisible(!text.isEmpty());
    }

protected:
    // The capsule and the text are drawn here without QLabel's own painting; setText() still
    // supplies text() and what a screen reader reads.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::capsule(rect()), Palette::nearBlack());
        painter.setFont(Fonts::system(13, FontWeight::medium));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

Mac_ImageTranslateView::Mac_ImageTranslateView(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_content(new QWidget(this))
    , m_zoomContainer(new QScrollArea(m_content))
    , m_canvas(new ImageTranslateCanvas)
    , m_toolbar(new ToolbarPlate(m_content))
    , m_busyIndicator(new BXProgressView(m_content))
    , m_statusLine(new StatusLine(m_content))
{
    setObjectName(QStringLiteral("translator.popup"));
    setAccessibleName(tr("Image Translation"));
    setMinimumSize(minimumWidth, minimumHeight);
    // The corners outside the rounded surface that paintEvent() draws stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);

    // The title bar's default close applies; the configurator styles whichever window holds the view.
    new Mac_WindowChromeConfigurator(Mac_WindowChromeSizeMode::minimum(QSize(minimumWidth, minimumHeight)), this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new Mac_WindowTitleBar({.title = tr("Image Translation"),
                                            .height = 40,
                                            .font = Fonts::system(15, FontWeight::semibold),
                                            .cornerRadius = cornerRadius},
                                           this));
    root->addWidget(m_content, 1);

    m_zoomContainer->setFrameShape(QFrame::NoFrame);
    m_zoomContainer->setAlignment(Qt::AlignCenter);
    // The canvas was created without a parent; the scroll area becomes its owner here.
    m_zoomContainer->setWidget(m_canvas);
    // The canvas keeps the size its scale gives it. If it were resizable, the scroll area would
    // stretch it to fill the viewport.
    m_zoomContainer->setWidgetResizable(false);
    m_zoomContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_zoomContainer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_zoomContainer->setAutoFillBackground(false);
    m_zoomContainer->viewport()->setAutoFillBackground(false);
    // Presses, wheel and pinch are handled in eventFilter() on the viewport, which also covers the
    // margin around a small picture. The pinch gesture has to be grabbed on that same widget, or
    // no gesture events would be sent to it.
    m_zoomContainer->viewport()->installEventFilter(this);
    m_zoomContainer->viewport()->grabGesture(Qt::PinchGesture);
    m_canvas->setAutoFillBackground(false);
    // The canvas takes the keyboard for its lines; the scroll area around it is no stop of its own.
    m_zoomContainer->setFocusPolicy(Qt::NoFocus);
    connect(m_canvas, &ImageTranslateCanvas::currentLineMoved, this, [this](const QRect &line) {
        m_zoomContainer->ensureVisible(line.center().x(), line.center().y(), line.width() / 2 + 20,
                                       line.height() / 2 + 20);
    });
    // The scroll area, toolbar, status line and busy indicator are in no layout, so a resize of
    // m_content has to place them by hand through layoutOverlays().
    m_content->installEventFilter(this);

    buildToolbar(m_toolbar);
    m_busyIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_busyIndicator->hide();
    m_statusLine->hide();
    // Nothing to show before the first picture.
    m_zoomContainer->hide();
    m_toolbar->hide();

    installShortcuts();

    // A capture hands its picture over beside the request; a window opened for it finds it waiting.
    connect(&m_appState, &AppState::updateImageForTranslateChanged, this, &Mac_ImageTranslateView::handleImageRequest);
    handleImageRequest(m_appState.updateImageForTranslate());
    // The window steps aside while a new capture is picked, so the earlier picture is not in it.
    connect(&m_appState, &AppState::isPickingRegionChanged, this, [this](bool picking) {
        // The window is looked up when the signal arrives, since the view may be put into another
        // window after construction.
        QWidget *shown = window();
        if (picking && shown->isVisible()) {
            // Remembers that the picking hid the window. One that was already hidden when picking
            // began is not brought up at its end.
            m_hiddenForPicking = true;
            shown->hide();
        } else if (!picking && m_hiddenForPicking) {
            m_hiddenForPicking = false;
            shown->show();
        }
    });
}

Mac_ImageTranslateView::~Mac_ImageTranslateView() = default;

void Mac_ImageTranslateView::handleImageRequest(bool requested)
{
    if (requested)
        takeRequestedImage();
}

void Mac_ImageTranslateView::takeRequestedImage()
{
    const QImage image = m_appState.takeImageForTranslate();
    // A null picture is ignored here, so the present picture and its run go on; passing it to
    // setImage() would clear the boxes and end the run.
    if (!image.isNull())
        setImage(image);
}

void Mac_ImageTranslateView::buildToolbar(QWidget *plate)
{
    auto *row = new QHBoxLayout(plate);
    row->setContentsMargins(10, 10, 10, 10);
    // No spacing, so the two segments touch and read as one control. The gaps to the zoom buttons
    // come from their uneven padding, 15 on the side towards the segments and 5 elsewhere.
    row->setSpacing(0);
    const auto symbolButton = [plate](const char *symbol, const QString &name, QMarginsF padding) {
        auto *button = new StyledButton(ImageToolbarButtonStyle(ImageToolbarButtonStyle::Kind::symbol),
                                        ButtonLabel().symbol(QString::fromLatin1(symbol), 20).padding(padding), plate);
        button->setAccessibleName(name);
        Mac_CursorViewModifier::apply(button);
        return button;
    };
    const auto segment = [plate](ImageToolbarButtonStyle::Kind kind, const QString &text) {
        auto *button = new StyledButton(ImageToolbarButtonStyle(kind),
                                        ButtonLabel().text(text).padding(QMarginsF(10, 10, 10, 10)), plate);
        Mac_CursorViewModifier::apply(button);
        return button;
    };
    StyledButton *zoomInButton = symbolButton("plus.magnifyingglass", tr("Zoom In"), QMarginsF(5, 5, 15, 5));
    m_translatedButton = segment(ImageToolbarButtonStyle::Kind::leadingSegment, tr("Translated"));
    m_originalButton = segment(ImageToolbarButtonStyle::Kind::trailingSegment, tr("Original"));
    StyledButton *zoomOutButton = symbolButton("minus.magnifyingglass", tr("Zoom Out"), QMarginsF(15, 5, 5, 5));
    // Kept because setRectangles() places the canvas after this button, the last one in the
    // toolbar, in the Tab order.
    m_zoomOutButton = zoomOutButton;
    for (QWidget *control : {static_cast<QWidget *>(zoomInButton), static_cast<QWidget *>(m_translatedButton),
                             static_cast<QWidget *>(m_originalButton), static_cast<QWidget *>(zoomOutButton)})
        row->addWidget(control, 0, Qt::AlignVCenter);
    connect(zoomInButton, &QAbstractButton::clicked, this, &Mac_ImageTranslateView::zoomIn);
    connect(zoomOutButton, &QAbstractButton::clicked, this, &Mac_ImageTranslateView::zoomOut);
    connect(m_translatedButton, &QAbstractButton::clicked, this, [this]() { setShowTranslated(true); });
    connect(m_originalButton, &QAbstractButton::clicked, this, [this]() { setShowTranslated(false); });
    // Passing the current value styles both buttons and the canvas for the first time without a
    // signal, as nothing changes. Both buttons must exist by now.
    setShowTranslated(m_showTranslated);
    // The plate is in no layout, so it takes the size of its buttons here; layoutOverlays() does
    // the same before centring it.
    plate->adjustSize();
}

void Mac_ImageTranslateView::installShortcuts()
{
    // Window shortcuts: they act only while this window is the active one.
    const auto bind = [this](QKeySequence keys, void (Mac_ImageTranslateView::*action)()) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // Zoom in has two bindings because on many keyboards plus is Shift with the equals key; this
    // one works without Shift. On macOS Qt::CTRL means the Command key.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), &Mac_ImageTranslateView::zoomIn);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Plus), &Mac_ImageTranslateView::zoomIn);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), &Mac_ImageTranslateView::zoomOut);
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), &Mac_ImageTranslateView::resetZoom);
}

void Mac_ImageTranslateView::setImage(const QImage &image)
{
    // The old message and boxes go first, so they never lie over the new picture while its own are
    // still being found.
    setStatus(Status::none);
    setRectangles({});
    if (image.isNull()) {
        // A run still going belongs to a picture whose boxes are gone.
        ++m_generation;
        // The superseded run returns without calling finishRun(), so the busy state has to be
        // ended here.
        setInProgress(false);
        return;
    }
    m_image = image;
    m_imageSize = image.size();
    m_canvas->setImage(image);
    m_zoomContainer->show();
    m_toolbar->show();
    layoutOverlays();
    // Must come before the run starts. The coroutine begins at once inside the call, and if it
    // finished there, setting the state afterwards would leave the indicator on for good.
    setInProgress(true);
    // The returned task is not awaited; the coroutine goes on by itself after the task object is
    // gone. The run gets the number just raised, so it is the current one and any earlier run is
    // not.
    translateImageText(image, ++m_generation);
}

// The picture is taken by value because a coroutine keeps its own copy of such parameters, while a
// reference could dangle after the first co_await.
QCoro::Task<> Mac_ImageTranslateView::translateImageText(QImage image, quint64 generation)
{
    // The view can be destroyed while the coroutine waits. After each co_await the pointer and the
    // generation are checked before any member is used, and members are reached through self from
    // then on.
    const QPointer<Mac_ImageTranslateView> self(this);
    QList<RecognizedText> boxes = co_await AppleVisionOcr::shared().createRequest(std::move(image));
    // A superseded run leaves quietly, without finishRun(): the status and the busy state now
    // belong to a newer run, or were already reset by whatever ended this one.
    if (!self || !self->isCurrent(generation)) {
        qCDebug(lcImageTranslate) << "Dropped the boxes of superseded run" << generation;
        co_return;
    }
    // The boxes are shown before the translations are asked for, so the lines are there while the
    // answer is pending.
    self->setRectangles(boxes);
    if (boxes.isEmpty()) {
        self->finishRun(Status::noTextFound);
        co_return;
    }
    QStringList texts;
    for (const RecognizedText &box : std::as_const(boxes))
        texts.append(box.original);
    const QString toLanguage = self->m_appState.toLanguageForImageText();
    const std::optional<QList<AITranslationText>> answer
        = co_await AIGatewayService::shared().translateImageTexts(texts, toLanguage);
    if (!self || !self->isCurrent(generation)) {
        qCDebug(lcImageTranslate) << "Dropped the translations of superseded run" << generation;
        co_return;
    }
    // No answer at all counts as a failure. The recognised boxes stay in place under the message.
    if (!answer) {
        self->finishRun(Status::translationFailed);
        co_return;
    }
    // The translations go into a copy, so m_rectangles and the canvas change together in
    // setRectangles() and listeners hear of it once.
    QList<RecognizedText> translated = self->m_rectangles;
    applyImageTranslations(translated, *answer);
    self->setRectangles(std::move(translated));
    self->finishRun(Status::none);
}

bool Mac_ImageTranslateView::isCurrent(quint64 generation) const
{
    // If run 3 is waiting when a new picture raises the number to 4, run 3 finds 3 == 4 false when
    // it wakes up and stops.
    return generation == m_generation;
}

void Mac_ImageTranslateView::finishRun(Status status)
{
    // The status is set first, so a listener to inProgressChanged(false) already finds the outcome
    // of the run.
    setStatus(status);
    setInProgress(false);
}

QString Mac_ImageTranslateView::statusText() const
{
    // There is no default case, so a compiler that checks switches can warn when a new Status
    // value has no text. The empty result for none is what hides the status line.
    switch (m_status) {
    case Status::noTextFound:
        return tr("No text found");
    case Status::translationFailed:
        return tr("Translation failed");
    case Status::none:
        break;
    }
    return {};
}

void Mac_ImageTranslateView::setInProgress(bool inProgress)
{
    // Repeated calls send no signal. A new picture set during a run therefore keeps the indicator
    // up without a flicker of off and on.
    if (m_inProgress == inProgress)
        return;
    m_inProgress = inProgress;
    m_busyIndicator->setVisible(inProgress);
    Q_EMIT inProgressChanged(inProgress);
}

void Mac_ImageTranslateView::setRectangles(QList<RecognizedText> rectangles)
{
    m_rectangles = std::move(rectangles);
    // The canvas is updated before the signal, so a listener finds it showing the new boxes.
    // Unlike setStatus(), this signals on every call, even when the list is the same.
    m_canvas->setRectangles(m_rectangles);
    // The toolbar lies above the picture: Tab goes through it, then to the lines (a widget takes its
    // place in the order only while it takes the keyboard at all).
    if (!m_rectangles.isEmpty())
        setTabOrder(m_zoomOutButton, m_canvas);
    Q_EMIT rectanglesChanged();
}

void Mac_ImageTranslateView::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    // The cast holds because the constructor makes m_statusLine a StatusLine. The new text also
    // changes its size, which is why layoutOverlays() follows to centre it again.
    static_cast<StatusLine *>(m_statusLine)->setStatusText(statusText());
    layoutOverlays();
    Q_EMIT statusChanged();
}

void Mac_ImageTranslateView::setShowTranslated(bool showTranslated)
{
    // Only the signal depends on a real change. Canvas and buttons are set every time, which
    // buildToolbar() relies on for their first state.
    const bool changed = m_showTranslated != showTranslated;
    m_showTranslated = showTranslated;
    m_canvas->setShowTranslated(showTranslated);
    m_translatedButton->setButtonStyle(
        ImageToolbarButtonStyle(ImageToolbarButtonStyle::Kind::leadingSegment, showTranslated));
    m_originalButton->setButtonStyle(
        ImageToolbarButtonStyle(ImageToolbarButtonStyle::Kind::trailingSegment, !showTranslated));
    if (changed)
        Q_EMIT showTranslatedChanged(showTranslated);
}

void Mac_ImageTranslateView::setImageScale(double scale)
{
    // Buttons and shortcuts have no pointer position, so they keep the middle of the visible area
    // in place.
    const QPointF centre(m_zoomContainer->viewport()->width() / 2.0, m_zoomContainer->viewport()->height() / 2.0);
    zoomAround(scale, centre);
}

void Mac_ImageTranslateView::zoomIn()
{
    setImageScale(ImageZoom::zoomedIn(m_imageScale));
}

void Mac_ImageTranslateView::zoomOut()
{
    setImageScale(ImageZoom::zoomedOut(m_imageScale));
}

void Mac_ImageTranslateView::resetZoom()
{
    setImageScale(1.0);
}

void Mac_ImageTranslateView::zoomAround(double scale, QPointF anchor)
{
    // The scale is bounded before the comparison, so zooming further at a limit returns here and
    // does not move the picture.
    scale = ImageZoom::bounded(scale);
    if (scale == m_imageScale)
        return;
    QScrollBar *horizontal = m_zoomContainer->horizontalScrollBar();
    QScrollBar *vertical = m_zoomContainer->verticalScrollBar();
    // The picture's point under the anchor, in image pixels.
    const QPointF onCanvas = m_canvas->mapFrom(m_zoomContainer->viewport(), anchor.toPoint());
    // Divides by the old scale, so this has to come before m_imageScale is replaced.
    const QPointF pixel = onCanvas / m_imageScale;
    m_imageScale = scale;
    // The scroll area takes the canvas's new size at once and sets its scroll ranges.
    m_canvas->setScale(scale);
    // Scrolls so that the same pixel lies under the anchor again. From scale 1, unscrolled, with
    // the anchor at 100, the pixel is 100; at scale 2 the bar goes to 100 * 2 - 100 = 100. This
    // must follow setScale(), since the bars clamp to their range and the old range could cut the
    // value off.
    horizontal->setValue(int(std::lround(pixel.x() * scale - anchor.x())));
    vertical->setValue(int(std::lround(pixel.y() * scale - anchor.y())));
    Q_EMIT imageScaleChanged(scale);
}

bool Mac_ImageTranslateView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        layoutOverlays();
    } else if (watched == m_zoomContainer->viewport()) {
        // Press and hold anywhere over the zoom area, picture or margin, shows the original.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            // Other buttons are left to their usual handling. Returning true for the left one ends
            // its event here.
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return false;
            setShowTranslated(event->type() == QEvent::MouseButtonRelease);
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Without the modifier the wheel scrolls the picture as usual. On macOS Qt reports the
            // Command key as ControlModifier.
            if (!(wheel->modifiers() & Qt::ControlModifier))
                return false;
            // An angle of 120 is one notch of a common wheel; finer devices send less, so
            // fractions are collected. Two events of 60 make one step, and one of 180 makes a step
            // and carries 0.5. int() cuts towards zero, so it works the same way downwards.
            m_wheelSteps += wheel->angleDelta().y() / 120.0;
            const int steps = int(m_wheelSteps);
            m_wheelSteps -= steps;
            if (steps != 0)
                zoomAround(m_imageScale + steps * ImageZoom::step, wheel->position());
            return true;
        }
        if (event->type() == QEvent::NativeGesture) {
            auto *gesture = static_cast<QNativeGestureEvent *>(event);
            if (gesture->gestureType() != Qt::ZoomNativeGesture)
                return false;
            // The gesture's value is the change since the last event, so it is applied to the
            // current scale: 0.05 at scale 2 gives 2.1.
            zoomAround(m_imageScale * (1.0 + gesture->value()), gesture->position());
            return true;
        }
        if (event->type() == QEvent::Gesture) {
            auto *gestures = static_cast<QGestureEvent *>(event);
            auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture));
            if (!pinch)
                return false;
            // scaleFactor() covers the latest movement, not the whole pinch, so it multiplies the
            // current scale. Events without a new factor, such as a moved centre, must not apply
            // it again. The centre is in screen coordinates, hence the mapping.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAround(m_imageScale * pinch->scaleFactor(),
                           m_zoomContainer->viewport()->mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    } else if (watched == window() && event->type() == QEvent::Close) {
        // A closed window is never written to: every run still going is superseded.
        ++m_generation;
        // The superseded run will not reach finishRun(), so the busy state ends here. The close
        // event itself is passed on below.
        setInProgress(false);
    }
    return QWidget::eventFilter(watched, event);
}

void Mac_ImageTranslateView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is certain only once the view is shown in it. Installing the same filter again at
    // a later showing does not make it run twice, as Qt drops the earlier entry.
    window()->installEventFilter(this);
}

void Mac_ImageTranslateView::layoutOverlays()
{
    const QRect area = m_content->rect();
    m_zoomContainer->setGeometry(area);
    m_busyIndicator->setGeometry(area);
    // The size has to be settled before the move, which centres by width. In an area 800 wide, a
    // toolbar 300 wide starts at 399 - 150 = 249.
    m_toolbar->adjustSize();
    m_toolbar->move(area.center().x() - m_toolbar->width() / 2, area.top() + toolbarTopPadding);
    m_statusLine->move(area.center().x() - m_statusLine->width() / 2,
                       area.bottom() - toolbarTopPadding - m_statusLine->height());
    // The busy indicator lies over everything, toolbar included; it takes no input, so the toolbar stays usable.
    m_toolbar->raise();
    m_statusLine->raise();
    m_busyIndicator->raise();
}

void Mac_ImageTranslateView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    // The half-pixel inset puts the middle of the 1-wide outline inside the widget, so it stays
    // sharp and is not cut at the edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Surface and outline share this radius and the same bounds, so their edges meet at the
    // corners. The outline is drawn last, or the surface would cover its inner half.
    const qreal radius = Mac_TranslatorSurfaceBackground::cornerRadiusIn(this, cornerRadius);
    Mac_TranslatorSurfaceBackground(radius).paint(painter, bounds, scheme);
    painter.setPen(QPen(Palette::hairlineStroke().resolve(scheme), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::roundedRect(bounds, radius));
}

} // namespace quillbox
