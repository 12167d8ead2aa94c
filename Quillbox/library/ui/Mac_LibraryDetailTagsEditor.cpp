/*
 * Builds the whole row of chips once, in the constructor, from the tags it is given. Each chip
 * starts as a description from detailChip, which either yields the style and label of a button or,
 * for the language, is painted directly by ChipLabel. Clicks leave as signals and nothing here
 * changes the tags, so a chip stays until the owner replaces the editor with one built from the
 * new tags.
 */
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXFlowLayout.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"
#include "Quillbox/library/ui/Mac_LibraryChip.h"
#include "Quillbox/library/ui/Mac_LibraryChipStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quillbox {

namespace {

// A chip that is only a label: the target language, which cannot be removed.
class ChipLabel : public QWidget
{
public:
    ChipLabel(Mac_LibraryChip chip, QWidget *parent)
        : QWidget(parent)
        , m_chip(std::move(chip))
    {
        // Rounded up, since a widget has whole-number sizes and a smaller one would cut the chip's
        // edge: 61.2 by 22.5 becomes 62 by 23.
        const QSizeF size = m_chip.sizeThatFits();
        setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
        setAccessibleName(m_chip.title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_chip.paint(painter, QRectF(rect()), Appearance::of(this));
    }

private:
    Mac_LibraryChip m_chip;
};

Mac_LibraryChip detailChip(std::optional<QString> icon, const QString &title, Mac_LibraryChipVariant variant,
                           std::optional<qreal> opacity = std::nullopt)
{
    return {std::move(icon), title, Mac_LibraryChipSize::detailTag, variant, false, false, FontWeight::medium, opacity};
}

} // namespace

Mac_LibraryDetailTagsEditor::Mac_LibraryDetailTagsEditor(Tags tags, QWidget *parent)
    : QWidget(parent)
    , m_addTag(nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *title = new QLabel(tr("Tags").toUpper());
    title->setTextFormat(Qt::PlainText);
    title->setFont(LibraryTextPainter::font(10.5, FontWeight::semibold, 0.5));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Palette::textSecondary().resolve(Appearance::of(this)));
    title->setPalette(palette);
    layout->addWidget(title);

    auto *chips = new QWidget;
    auto *flow = new BXFlowLayout(6, 6, chips);
    flow->addWidget(new ChipLabel(detailChip(std::nullopt, tags.languageLabel, Mac_LibraryChipVariant::solid), chips));
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const QString &tag : std::as_const(tags.tags)) {
        const Mac_LibraryChip chip = detailChip(QStringLiteral("xmark"), tag, Mac_LibraryChipVariant::solid);
        auto *button = new StyledButton(chip.style(), chip.label(), chips);
        button->setToolTip(tr("Remove tag"));
        button->setAccessibleDescription(tr("Remove tag"));
        // The tag is captured by value because the loop's reference and the tags parameter are
        // gone once the constructor returns, long before a click.
        connect(button, &QAbstractButton::clicked, this, [this, tag] { Q_EMIT removeTagRequested(tag); });
        flow->addWidget(button);
        // Appended in the order of the tags, so button i removes tag i; the language chip and Add
        // tag are not in this list.
        m_tagButtons.append(button);
    }
    const Mac_LibraryChip add = detailChip(QStringLiteral("plus"), tr("Add tag"), Mac_LibraryChipVariant::glass, 0.6);
    m_addTag = new StyledButton(add.style(), add.label(), chips);
    connect(m_addTag, &QAbstractButton::clicked, this, &Mac_LibraryDetailTagsEditor::toggleAddTagDropdownRequested);
    flow->addWidget(m_addTag);
    layout->addWidget(chips);
}

} // namespace quillbox
