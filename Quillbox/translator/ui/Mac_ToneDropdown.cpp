/*
 * Builds a column of tone rows and turns a click on one into a stored value. toneRows() makes the
 * rows before the panel base takes them in; the constructor then finds them through rows() and
 * connects each click to the selection's setter and the dismissed signal. The untranslated tone
 * travels in the row's object name, while its text is the translated label. Focus is placed when
 * the panel is shown, and the rows then move it among themselves.
 */
#include "Quillbox/translator/ui/Mac_ToneDropdown.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillbox {

namespace {

constexpr qreal rowHeight = 32;
constexpr qreal sidePadding = 10;
constexpr qreal iconWidth = 16;
constexpr qreal spacing = 9;
constexpr qreal checkPointSize = 14;

// One tone: its icon, its label and, when chosen, the checkmark. Unlike a plain dropdown row it
// has no hover highlight; the row the keyboard is on is highlighted instead. The arrows move the
// keyboard between the rows and Return or Space picks.
class ToneRow : public QAbstractButton
{
public:
    ToneRow(const QString &label, QString icon, bool isChosen, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(std::move(icon))
    {
        setText(label);
        // Checked is the chosen tone, as a screen reader reads it; a click never changes it.
        setCheckable(true);
        setChecked(isChosen);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(int(rowHeight));
        Mac_CursorViewModifier::apply(this);
    }

    // Adds up what paintEvent() uses: 10 + 16 + 9 before the title, 4 to spare after it and 10 at
    // the end, so 49 plus the title; the chosen row adds 9 and the checkmark's box. Change both
    // together, or a title is elided in a row of this width.
    QSize sizeHint() const override
    {
        const qreal title = QFontMetricsF(Fonts::system(12.5)).horizontalAdvance(text());
        const qreal check = isChecked() ? spacing + SymbolIcon::boxSize(checkPointSize) : 0;
        return {int(std::ceil(2 * sidePadding + iconWidth + spacing + title + 4 + check)), int(rowHeight)};
    }

protected:
    // QAbstractButton calls this on a click and would flip the checked state; with an empty body
    // the checkmark stays where the constructor put it.
    void nextCheckState() override { }

    // The arrows are handled here because the base class has focus moves of its own for them.
    // Space falls through to the base, which presses the button with it.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            moveFocus(event->key() == Qt::Key_Down ? 1 : -1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            return;
        default:
            QAbstractButton::keyPressEvent(event);
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        const bool isChosen = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::of(this);
        if (hasFocus())
            painter.fillRect(rect(), Palette::hoverHighlight().resolve(scheme));
        const QColor accent = Palette::accent().resolve(scheme);
        const QColor primary = Palette::textPrimary().resolve(scheme);
        const QRectF inner = QRectF(rect()).adjusted(sidePadding, 0, -sidePadding, 0);
        const qreal middle = inner.center().y();
        SymbolIcon::paintAt(painter, m_icon, QPointF(inner.left() + iconWidth / 2, middle), 13,
                            isChosen ? accent : withOpacity(primary, 0.75), FontWeight::medium);
        // Where the title's space ends; the checkmark moves it left by its box and a gap.
        qreal right = inner.right();
        if (isChosen) {
            const qreal side = SymbolIcon::boxSize(checkPointSize);
            SymbolIcon::paintAt(painter, QStringLiteral("checkmark"), QPointF(right - side / 2, middle), checkPointSize,
                                accent, FontWeight::semibold);
            right -= side + spacing;
        }
        const QFont font = Fonts::system(12.5);
        const qreal left = inner.left() + iconWidth + spacing;
        // In an unchosen row 160 wide the title starts at 10 + 16 + 9 = 35 and right is 150, which
        // leaves 150 - 35 - 4 = 111. The lower bound keeps a very narrow row from a negative
        // width.
        const qreal room = std::max(right - left - 4, 0.0);
        painter.setFont(font);
        painter.setPen(isChosen ? accent : primary);
        painter.drawText(QRectF(left, inner.top(), room, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room));
    }

private:
    // To the next row in that direction, staying on the first and the last.
    void moveFocus(int step)
    {
        // The rows come in the order they were created, which is the display order. ToneRow has no
        // meta-object of its own, so the search goes by QAbstractButton: the parent must hold no
        // other kind of button as a direct child.
        const QList<ToneRow *> rows = parentWidget()->findChildren<ToneRow *>(Qt::FindDirectChildrenOnly);
        // With two rows, Down on the second gives clamp(2, 0, 1) = 1, so the focus stays there.
        const qsizetype next = std::clamp<qsizetype>(rows.indexOf(this) + step, 0, rows.size() - 1);
        rows.at(next)->setFocus(Qt::OtherFocusReason);
    }

    QString m_icon;
};

// The getter is read once here, so the checkmark shows the tone as it was when the dropdown was
// built.
QWidget *toneRows(const Mac_ToneDropdown::Selection &selected, const Mac_ToneDropdown::Options &options)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    const QString current = selected.get ? selected.get() : QString();
    for (const QString &tone : options.options) {
        auto *row = new ToneRow(Mac_ToneDropdown::tr(qUtf8Printable(tone)), Mac_ToneDropdown::iconName(options, tone),
                                tone == current, content);
        // The stored value, kept apart from the translated text; the click handler reads it back
        // from here.
        row->setObjectName(tone);
        layout->addWidget(row);
    }
    return content;
}

} // namespace

// The rows must be below the panel in the object tree by the time the body runs, since rows()
// searches there. Each handler holds its own copies of the selection and the tone, so it needs
// nothing of the constructor's arguments later.
Mac_ToneDropdown::Mac_ToneDropdown(Selection selected, QRectF triggerFrame, const Options &options, QWidget *parent)
    : Mac_DropdownPanel(panelWidth, triggerFrame, toneRows(selected, options), parent)
{
    setAccessibleName(tr("Tone"));
    for (QAbstractButton *row : rows()) {
        connect(row, &QAbstractButton::clicked, this, [this, selected, tone = row->objectName()] {
            if (selected.set)
                selected.set(tone);
            // The host deletes the dropdown from here; nothing of it is touched afterwards.
            Q_EMIT dismissed();
        });
    }
}

void Mac_ToneDropdown::showEvent(QShowEvent *event)
{
    Mac_DropdownPanel::showEvent(event);
    // The keyboard goes to the chosen tone, or to the first when none is.
    const QList<QAbstractButton *> shown = rows();
    const auto chosen = std::find_if(shown.begin(), shown.end(), [](QAbstractButton *row) { return row->isChecked(); });
    if (chosen != shown.end())
        (*chosen)->setFocus(Qt::PopupFocusReason);
    else if (!shown.isEmpty())
        shown.first()->setFocus(Qt::PopupFocusReason);
}

Mac_ToneDropdown::~Mac_ToneDropdown() = default;

// The icon keys must be spelled exactly as the options, or iconName() gives its fallback symbol.
Mac_ToneDropdown::Options Mac_ToneDropdown::toneOptions()
{
    return {
        .options = {QStringLiteral("Friendly"), QStringLiteral("Official")},
        .icons = {{QStringLiteral("Friendly"), QStringLiteral("face.smiling")},
                  {QStringLiteral("Official"), QStringLiteral("briefcase")}},
    };
}

QString Mac_ToneDropdown::iconName(const Options &options, const QString &tone)
{
    return options.icons.value(tone, QStringLiteral("text.bubble"));
}

// Searches the whole tree under the panel, as the rows sit inside the content widget. The cast
// picks them out, because a search by type cannot tell them from other buttons.
QList<QAbstractButton *> Mac_ToneDropdown::rows() const
{
    QList<QAbstractButton *> rows;
    for (QAbstractButton *row : findChildren<QAbstractButton *>()) {
        if (dynamic_cast<ToneRow *>(row))
            rows.append(row);
    }
    return rows;
}

} // namespace quillbox
