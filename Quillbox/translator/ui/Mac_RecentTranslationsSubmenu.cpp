/*
 * Builds a column of self-painted buttons, one per recent translation, or a short notice when
 * there are none. Each entry eases its own highlight and shows it for the pointer and the keyboard
 * alike; a click goes out as selected() with that entry's data. The submenu itself reports the
 * pointer crossing its edge and the keys that lead back to the menu, and leaves the other keys to
 * its base class. The host acts on these signals; nothing here closes the submenu.
 */
#include "Quillbox/translator/ui/Mac_RecentTranslationsSubmenu.h"

#include "Quillbox/core/RelativeDateFormatter.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SecondaryTextLabel.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/translator/ui/Mac_RecentTranslationButtonStyle.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillbox {

namespace {

using Style = Mac_RecentTranslationButtonStyle;
using RecentTranslation = Mac_RecentTranslationsSubmenu::RecentTranslation;

constexpr qreal lineSpacing = 4;

QFont pairFont(FontWeight weight = FontWeight::semibold)
{
    return Fonts::system(10, weight);
}

// One recent translation: "EN > DE" and its age, the source text on one line below.
class RecentEntry : public QAbstractButton
{
public:
    RecentEntry(const RecentTranslation &entry, QWidget *parent)
        : QAbstractButton(parent)
        , m_entry(entry)
        , m_hover(new QVariantAnimation(this))
    {
        // paintEvent() draws from m_entry, so this text is never painted by the button; it gives
        // assistive tools the entry's name.
        setText(entry.sourceText);
        setAccessibleDescription(QStringLiteral("%1 → %2").arg(entry.sourceCode.toUpper(), entry.targetCode.toUpper()));
        setAttribute(Qt::WA_Hover);
        // Reached by the submenu's arrows; Tab goes round the entries while the keyboard is in it.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(Mac_RecentTranslationsSubmenu::entryHeight);
        Mac_CursorViewModifier::apply(this);
        m_hover->setDuration(Style::hoverFadeMilliseconds);
        m_hover->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // The animated value is stored as well as painted, since fadeHover() starts the next
            // fade from it.
            m_state.hovered = value.toReal();
            update();
        });
        connect(this, &QAbstractButton::pressed, this, [this] { update(); });
        connect(this, &QAbstractButton::released, this, [this] { update(); });
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        fadeHover(1);
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        // The highlight has two holders, pointer and focus. It fades only when the second one
        // goes, so leaving with the pointer keeps it on the entry that has the keyboard;
        // focusOutEvent() mirrors this.
        if (!hasFocus())
            fadeHover(0);
    }
    // The submenu moves the keyboard between its entries and out of it.
    void keyPressEvent(QKeyEvent *event) override
    {
        // QAbstractButton moves the focus by itself on arrow keys, so the arrows meant for the
        // surface must not reach it.
        if (!Mac_MenuSurface::leavesArrowToSurface(event))
            QAbstractButton::keyPressEvent(event);
    }
    // The keyboard's entry looks like the pointer's.
    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusInEvent(event);
        fadeHover(1);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        if (!underMouse())
            fadeHover(0);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::of(this);
        // m_state only carries the hover value; enabled and pressed are read from the button at
        // each paint and so cannot go stale.
        Style::State state = m_state;
        state.isEnabled = isEnabled();
        state.isPressed = isDown();
        const QRectF bounds(rect());
        const qreal scale = Style::scale(state);
        // Scales about the centre; without the two shifts a pressed entry would shrink towards its
        // top left corner. At 0.995 an entry 272 wide draws in by 0.68 on each side.
        painter.translate(bounds.center());
        painter.scale(scale, scale);
        painter.translate(-bounds.center());
        painter.setOpacity(Style::opacity(state));
        Style::paintBackground(painter, bounds, state, scheme);

        const QColor secondary = Palette::textSecondary().resolve(scheme);
        const QRectF inner = bounds.adjusted(10, 7, -10, -7);
        const QFontMetricsF pairMetrics(pairFont());
        const QFont textFont = Fonts::system(12.5);
        const QFontMetricsF textMetrics(textFont);
        const qreal blockHeight = pairMetrics.height() + lineSpacing + textMetrics.height();
        // Centres the two lines as one block. With an inner height of 44 (58 less 7 above and
        // below) and lines of 12 and 15, the block is 12 + 4 + 15 = 31 high and starts 6.5 below
        // the inner top.
        const qreal top = inner.top() + (inner.height() - blockHeight) / 2;
        const QRectF pairLine(inner.left(), top, inner.width(), pairMetrics.height());

        // The pair in capitals whatever the stored case, the age in regular weight at the end.
        painter.setPen(secondary);
        painter.setFont(pairFont());
        // x is the running left edge of the row: each piece is drawn at it and then moves it on by
        // its own width and a gap, so the order of these steps is the order on screen.
        qreal x = pairLine.left();
        const QString source = m_entry.sourceCode.toUpper();
        painter.drawText(QRectF(x, pairLine.top(), inner.width(), pairLine.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         source);
        x += pairMetrics.horizontalAdvance(source) + 6;
        const qreal chevron = SymbolIcon::boxSize(9);
        SymbolIcon::paintAt(painter, QStringLiteral("chevron.right"), QPointF(x + chevron / 2, pairLine.center().y()),
                            9, secondary, FontWeight::semibold);
        x += chevron + 6;
        const QString target = m_entry.targetCode.toUpper();
        painter.drawText(QRectF(x, pairLine.top(), inner.width(), pairLine.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         target);
        x += pairMetrics.horizontalAdvance(target) + 8;
        const QFont ageFont = pairFont(FontWeight::regular);
        painter.setFont(ageFont);
        // The age gets what the pair leaves over: with the right edge at 262 and x at 70 that is
        // 192. A pair wider than the row would make it negative, hence the floor of 0.
        painter.drawText(QRectF(x, pairLine.top(), std::max(pairLine.right() - x, 0.0), pairLine.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QFontMetricsF(ageFont).elidedText(RelativeDateFormatter::relativeDateText(m_entry.createdAt),
                                                           Qt::ElideRight, std::max(pairLine.right() - x, 0.0)));

        const QRectF textLine(inner.left(), pairLine.bottom() + lineSpacing, inner.width(), textMetrics.height());
        painter.setFont(textFont);
        painter.setPen(withOpacity(Palette::textPrimary().resolve(scheme), 0.9));
        // simplified() turns line breaks, tabs and runs of spaces into single spaces, so a text of
        // several lines still reads as one before it is cut with an ellipsis.
        painter.drawText(textLine, Qt::AlignLeft | Qt::AlignVCenter,
                         textMetrics.elidedText(m_entry.sourceText.simplified(), Qt::ElideRight, textLine.width()));
    }

private:
    // Starts from the value reached so far, so a fade that is reversed half way does not jump:
    // leaving at 0.6 eases from 0.6 to 0, again over the full duration.
    void fadeHover(qreal to)
    {
        m_hover->stop();
        m_hover->setStartValue(m_state.hovered);
        m_hover->setEndValue(to);
        m_hover->start();
    }

    RecentTranslation m_entry;
    QVariantAnimation *m_hover;
    Style::State m_state;
};

} // namespace

Mac_RecentTranslationsSubmenu::Mac_RecentTranslationsSubmenu(const QList<RecentTranslation> &recentTranslations,
                                                             QWidget *parent)
    : Mac_MenuSurface(parent)
{
    setAccessibleName(tr("Recent translations"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    if (recentTranslations.isEmpty()) {
        layout->addSpacing(24);
        layout->addWidget(new SecondaryTextLabel(tr("No recent translations"), 12, this));
        layout->addSpacing(24);
    }
    // The list is shown whole and in the order given; shownCount is applied in frameHeight(), not
    // here.
    for (const RecentTranslation &entry : recentTranslations) {
        auto *button = new RecentEntry(entry, this);
        // The entry is captured by value, as the list passed in may be gone by the time of a
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, entry] {
            // The host closes the submenu from here; nothing of it is touched afterwards.
            Q_EMIT selected(entry);
        });
        layout->addWidget(button);
    }
    setFixedWidth(submenuWidth);
    // Comes after the rows are added, because the layout's size hint is the sum of them and the
    // margins.
    setFixedHeight(layout->sizeHint().height());
}

Mac_RecentTranslationsSubmenu::~Mac_RecentTranslationsSubmenu() = default;

int Mac_RecentTranslationsSubmenu::frameHeight(qsizetype count)
{
    if (count == 0)
        return 92;
    // The 8 is the layout's margin of 4 above and below: one entry gives 58 + 8 = 66, three give
    // 182, and five or more give 298.
    return int(std::min<qsizetype>(count, shownCount)) * entryHeight + 8;
}

QList<QAbstractButton *> Mac_RecentTranslationsSubmenu::entries() const
{
    // Children come in the order they were created, which is the order of the list;
    // focusFirstEntry() relies on that to find the newest.
    return findChildren<QAbstractButton *>();
}

bool Mac_RecentTranslationsSubmenu::focusFirstEntry()
{
    const QList<QAbstractButton *> all = entries();
    if (all.isEmpty())
        return false;
    all.first()->setFocus(Qt::PopupFocusReason);
    return true;
}

QList<QAbstractButton *> Mac_RecentTranslationsSubmenu::keyboardEntries() const
{
    return entries();
}

void Mac_RecentTranslationsSubmenu::keyPressEvent(QKeyEvent *event)
{
    // Keys that the focused entry ignores arrive here from it, as Qt passes an ignored key event
    // on to the parent widget.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Escape) {
        Q_EMIT keyboardLeft();
        return;
    }
    Mac_MenuSurface::keyPressEvent(event);
}

void Mac_RecentTranslationsSubmenu::enterEvent(QEnterEvent *event)
{
    Mac_MenuSurface::enterEvent(event);
    // Moving from the submenu onto one of its entries sends it no leave event, so the signal
    // changes only at the outer edge.
    Q_EMIT hoverChanged(true);
}

void Mac_RecentTranslationsSubmenu::leaveEvent(QEvent *event)
{
    Mac_MenuSurface::leaveEvent(event);
    Q_EMIT hoverChanged(false);
}

} // namespace quillbox
