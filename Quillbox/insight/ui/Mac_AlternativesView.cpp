/*
 * Turns a list of alternative texts into a wrapping set of clickable chips. The follow method
 * connects a view model's change signals to one refresh, which passes the combined alternatives
 * and target text to setItems; that rebuilds the chips only when something differs. A click just
 * emits the chip's text, leaving the items as they are until the owner reacts.
 */
#include "Quillbox/insight/ui/Mac_AlternativesView.h"

#include "Quillbox/design/BXFlowLayout.h"
#include "Quillbox/design/Mac_AlternativeChipStyle.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include <QVBoxLayout>

namespace quillbox {

Mac_AlternativesView::Mac_AlternativesView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_flow = new QWidget(this);
    m_flow->setAccessibleName(tr("Alternative translations"));
    new BXFlowLayout(6, 6, m_flow);
    layout->addWidget(m_flow);
    // Height beyond what the chips need stays below them.
    layout->addStretch(1);
    setItems({}, QString());
}

bool Mac_AlternativesView::isSelected(const QString &item, const QString &selected)
{
    return item.trimmed().compare(selected.trimmed(), Qt::CaseInsensitive) == 0;
}

void Mac_AlternativesView::setItems(const QStringList &items, const QString &selected)
{
    const QStringList kept = items.mid(0, maximumItems);
    // An unchanged call keeps the chips, and with them their keyboard focus; with no chips it
    // always goes on, so the constructor's call reaches the margin and visibility lines below.
    if (kept == m_items && selected == m_selected && !m_chips.isEmpty())
        return;
    m_items = kept;
    m_selected = selected;
    // Later, not now: a choice may be what changed the items, while its chip is still handling the click.
    for (StyledButton *chip : std::as_const(m_chips)) {
        // Taken out of the layout at once, so the old chips claim no space beside the new ones
        // while they await deletion.
        m_flow->layout()->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    for (const QString &item : m_items) {
        auto *chip = new StyledButton(Mac_AlternativeChipStyle(isSelected(item, selected)),
                                      ButtonLabel().text(item).wraps(), m_flow);
        chip->setAccessibleName(item);
        Mac_CursorViewModifier::apply(chip);
        // The text is captured by value, since the loop's reference into m_items would dangle once
        // the items change.
        connect(chip, &QAbstractButton::clicked, this, [this, item] { Q_EMIT alternativeChosen(item); });
        m_flow->layout()->addWidget(chip);
        m_chips.append(chip);
    }
    layout()->setContentsMargins(0, m_items.isEmpty() ? 0 : 8, 0, 0);
    m_flow->setVisible(!m_items.isEmpty());
}

void Mac_AlternativesView::follow(Mac_MainViewModel &viewModel)
{
    const auto refresh = [this, &viewModel] {
        const QStringList alternatives = viewModel.combinedAlternatives();
        setItems(alternatives, viewModel.translatedText().target.text());
        setVisible(!alternatives.isEmpty());
    };
    for (const auto signal :
         {&Mac_MainViewModel::translatedTextChanged, &Mac_MainViewModel::streamingTranslationsChanged,
          &Mac_MainViewModel::wordAnalysisChanged, &Mac_MainViewModel::alternativesChanged})
        connect(&viewModel, signal, this, refresh);
    refresh();
}

} // namespace quillbox
