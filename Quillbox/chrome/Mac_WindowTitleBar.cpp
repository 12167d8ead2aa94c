/*
 * Builds and paints a window's title bar and carries out its three buttons. The constructor lays
 * the buttons out in a row and routes their clicks to trigger(), which acts on the window holding
 * the bar, and their hover changes to setHovered(), which refreshes the glyphs of the whole row.
 * The title is looked up in the translations at each paint. A left press that reaches the bar
 * itself is handed to the system as a window move.
 */
#include "Quillbox/chrome/Mac_WindowTitleBar.h"

#include "Quillbox/chrome/Mac_TrafficLightButton.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Mac_TranslatorSurfaceBackground.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace quillbox {

namespace {

constexpr int leadingPadding = 20;
constexpr int lightSpacing = 8;

// Left-to-right order in the row. The numeric value of a role is also its index in m_lights, so
// the values have to stay within 0 to 2.
constexpr Mac_LibraryTrafficLightRole roles[]
    = {Mac_LibraryTrafficLightRole::close, Mac_LibraryTrafficLightRole::minimize, Mac_LibraryTrafficLightRole::zoom};

} // namespace

Mac_WindowTitleBar::Mac_WindowTitleBar(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // The body reads m_options, since options has already been moved from.
    setFixedHeight(m_options.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(leadingPadding, 0, 0, 0);
    row->setSpacing(lightSpacing);
    for (const Mac_LibraryTrafficLightRole role : roles) {
        auto *light = new Mac_TrafficLightButton(role, this);
        m_lights[static_cast<int>(role)] = light;
        row->addWidget(light, 0, Qt::AlignVCenter);
        connect(light, &QAbstractButton::clicked, this, [this, role] { trigger(role); });
        // Moving between neighbours can deliver the new button's enter before the old one's leave.
        // If minimize has become m_hovered, the late leave of close doesn't match it and is
        // ignored, so the glyph stays on minimize.
        connect(light, &Mac_TrafficLightButton::hoverChanged, this, [this, role](bool hovered) {
            if (hovered)
                setHovered(role);
            else if (m_hovered == role)
                setHovered(std::nullopt);
        });
    }
    row->addStretch(1);
}

QString Mac_WindowTitleBar::title() const
{
    // Named so that the UTF-8 bytes outlive the translate() call that reads them through a bare
    // pointer.
    const QByteArray key = m_options.title.toUtf8();
    return QCoreApplication::translate("Quillbox", key.constData());
}

Mac_TrafficLightButton *Mac_WindowTitleBar::trafficLight(Mac_LibraryTrafficLightRole role) const
{
    return m_lights[static_cast<int>(role)];
}

QSize Mac_WindowTitleBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), m_options.height};
}

QSize Mac_WindowTitleBar::minimumSizeHint() const
{
    return {QWidget::minimumSizeHint().width(), m_options.height};
}

void Mac_WindowTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::of(this);
    if (const qreal radius = Mac_TranslatorSurfaceBackground::cornerRadiusIn(this, m_options.cornerRadius);
        radius > 0) {
        // The clip path reaches one radius below the bar, so only the top corners are cut. With a
        // height of 36 and a radius of 10 the path is 46 tall, and its lower curves lie between 36
        // and 46, outside the bar.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(Shapes::roundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius));
    }
    painter.fillRect(rect(), Palette::titleBarFill().resolve(scheme));
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::hairlineStroke().resolve(scheme));
    painter.setFont(m_options.font);
    painter.setPen(withOpacity(Palette::textPrimary().resolve(scheme), 0.92));
    // Centred across the whole bar, not the room the lights leave.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, title());
}

void Mac_WindowTitleBar::mousePressEvent(QMouseEvent *event)
{
    // The handle is null until the native window exists, and startSystemMove() gives false where
    // the platform can't do it. In both cases the press gets the default handling.
    QWindow *handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Mac_WindowTitleBar::trigger(Mac_LibraryTrafficLightRole role)
{
    QWidget *own = window();
    switch (role) {
    case Mac_LibraryTrafficLightRole::close:
        if (m_options.closesWindow)
            own->close();
        else
            Q_EMIT closeRequested();
        // Nothing after the signal may touch the bar, because a receiver may have deleted it.
        break;
    case Mac_LibraryTrafficLightRole::minimize:
        own->showMinimized();
        break;
    case Mac_LibraryTrafficLightRole::zoom:
        if (own->isMaximized())
            own->showNormal();
        else
            own->showMaximized();
        break;
    }
}

void Mac_WindowTitleBar::setHovered(std::optional<Mac_LibraryTrafficLightRole> role)
{
    m_hovered = role;
    // An empty role equals none of the entries, so clearing the hover hides each glyph.
    for (const Mac_LibraryTrafficLightRole each : roles)
        trafficLight(each)->setGlyphShown(role == each);
}

} // namespace quillbox
