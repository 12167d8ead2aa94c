/*
 * Shows one library entry, or a placeholder when none is selected. Each render refreshes the
 * header, rebuilds the scrolling body only if its contents differ from those last shown, and then
 * brings the add-tag overlay in line with the view model. Clicks flow the other way, into the view
 * model or the actions, and their results show at a later render. The overlay depends on the
 * current body's add button, so it is closed whenever the body is replaced. Choosing an
 * alternative fades the target text out, swaps it and fades it in.
 */
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"

#include "Quillbox/core/Helper.h"
#include "Quillbox/core/RelativeDateFormatter.h"
#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/ui/Mac_AlternativesView.h"
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"
#include "Quillbox/library/model/LibraryActions.h"
#include "Quillbox/library/model/LibraryAddTagMenu.h"
#include "Quillbox/library/model/LibraryDetailAlternatives.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryDetailTextBlock.h"
#include "Quillbox/library/ui/LibraryHairline.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"
#include "Quillbox/library/ui/Mac_DismissableOverlay.h"
#include "Quillbox/library/ui/Mac_LibraryAddTagDropdown.h"
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"
#include "Quillbox/library/ui/Mac_LibrarySyncFooter.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <chrono>

namespace quillbox {

namespace {

// Both the length of a fade and the wait before an alternative's text is swapped in, so the swap
// comes as the old text has faded out.
constexpr int fadeMilliseconds = 120;

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *plainLabel(const QFont &font)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// The button starts with an empty label; its symbol is set afterwards, once for delete and at each
// header render for save.
StyledButton *iconButton(const QString &name, QWidget *parent)
{
    auto *button
        = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}), ButtonLabel(), parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

// The header's bar with its hairline along the bottom.
class HeaderBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The line fills the bottom unit of the bar: from y 39 to 40 in a header 40 high.
        QPainter(this).fillRect(QRectF(0, height() - 1, width(), 1),
                                Palette::hairlineStroke().resolve(Appearance::of(this)));
    }
};

} // namespace

Mac_LibraryDetailPane::Mac_LibraryDetailPane(Mac_LibraryViewModel &viewModel, LibraryActions &actions,
                                             WordCloudSyncStatus &syncStatus, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_actions(actions)
    , m_placeholder(plainLabel(Fonts::system(13, FontWeight::medium)))
    , m_content(new QWidget)
    , m_pair(plainLabel(LibraryTextPainter::font(10.5, FontWeight::semibold, 0.5)))
    , m_age(plainLabel(Fonts::system(11)))
    , m_saveToggle(nullptr)
    , m_deleteButton(nullptr)
    , m_scroll(new QScrollArea)
    , m_syncFooter(new Mac_LibrarySyncFooter(syncStatus))
{
    setAccessibleName(tr("Details"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_placeholder->setText(tr("Select a translation"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    // The placeholder and the content have the same stretch, and render() shows exactly one of
    // them, which then fills the pane.
    layout->addWidget(m_placeholder, 1);
    layout->addWidget(m_content, 1);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    auto *header = new HeaderBar;
    header->setFixedHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 12, 0);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(m_pair);
    m_age->setContentsMargins(8, 0, 0, 0);
    headerLayout->addWidget(m_age);
    headerLayout->addStretch(1);
    m_saveToggle = iconButton(tr("Save"), header);
    m_deleteButton = iconButton(tr("Delete"), header);
    m_deleteButton->setLabel(ButtonLabel().symbol(QStringLiteral("trash")));
    headerLayout->addWidget(m_saveToggle);
    headerLayout->addWidget(m_deleteButton);
    content->addWidget(header);
    connect(m_saveToggle, &QAbstractButton::clicked, this, [this] {
        if (!m_entry)
            return;
        // A copy, so the action keeps working on the same entry even if a render replaces m_entry
        // in the meantime.
        const Mac_LibraryEntry entry = *m_entry;
        if (entry.savedWordId)
            m_actions.unsaveEntry(entry);
        else
            m_actions.saveEntry(entry);
    });
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] {
        if (!m_entry)
            return;
        // Nothing is deleted here: the view model is only asked to confirm. The entry is set
        // before the flag, so whoever reacts to the flag already finds it.
        m_viewModel.setEntryPendingDelete(*m_entry);
        m_viewModel.setShowDeleteConfirmation(true);
    });

    m_scroll->setFrameShape(QFrame::NoFrame);
    // Its controls take the keyboard and scroll into view; the area is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->addWidget(m_scroll, 1);
    // Scrolling moves the add button, and the dropdown lies outside the scrolled content, so it
    // has to be placed again to follow.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &Mac_LibraryDetailPane::placeAddTagDropdown);
    content->addWidget(new LibraryHairline(Qt::Horizontal));
    auto *footer = new QWidget;
    footer->setFixedHeight(36);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(12, 0, 12, 0);
    footerLayout->addWidget(m_syncFooter);
    content->addWidget(footer);

    // Counts selection changes. A swap waiting in selectAlternative() compares the count to notice
    // that its entry is no longer the selected one.
    connect(&m_viewModel, &Mac_LibraryViewModel::selectedEntryIdChanged, this, [this] { ++m_selectionGeneration; });
    connect(&m_viewModel, &Mac_LibraryViewModel::isDetailTargetTextVisibleChanged, this,
            &Mac_LibraryDetailPane::fadeTargetBlock);
}

Mac_LibraryDetailPane::~Mac_LibraryDetailPane()
{
    closeAddTagOverlay();
}

void Mac_LibraryDetailPane::render(const std::optional<Mac_LibraryEntry> &selected, const LibraryData &data)
{
    const ColorScheme scheme = Appearance::of(this);
    setTextColor(m_placeholder, Palette::textSecondary().resolve(scheme));
    // Stored before the early return, so the header buttons and placeAddTagDropdown() find no
    // entry while the placeholder shows.
    m_entry = selected;
    m_placeholder->setVisible(!selected);
    m_content->setVisible(selected.has_value());
    // The hidden body and m_shownBody are kept. Selecting the same entry again with unchanged
    // contents therefore shows the existing widgets without a rebuild.
    if (!selected) {
        closeAddTagOverlay();
        return;
    }
    const Mac_LibraryEntry &entry = *selected;
    renderHeader(entry);
    // A chosen alternative stands in for the entry's own target word until the override is gone.
    // It is part of the body's contents, so a swap alone is enough to cause a rebuild.
    const QString displayed = m_viewModel.detailTargetTextOverride().value_or(entry.targetWord);
    const Body body{entry.id,
                    entry.sourceWord,
                    entry.sourceCode,
                    entry.targetCode,
                    displayed,
                    entry.userTags,
                    LibraryDetailAlternatives::detailAlternatives(entry, displayed),
                    entry.wordAnalysis().has_value()};
    // Built anew only when what it shows changed: hovering and typing keep their widgets.
    if (body != m_shownBody)
        rebuildBody(entry, body);
    // Last, because a rebuild closes the overlay and replaces the tags editor. If the view model
    // still says open, the overlay is made again here, against the new add button.
    renderAddTagOverlay(entry, data);
}

// Runs at every render with an entry, outside the body's comparison, so the age and the saved
// state are brought up to date without rebuilding the body.
void Mac_LibraryDetailPane::renderHeader(const Mac_LibraryEntry &entry)
{
    const ColorScheme scheme = Appearance::of(this);
    // Codes "en" and "de" read "EN -> DE".
    m_pair->setText(entry.sourceCode.toUpper() + QStringLiteral(" -> ") + entry.targetCode.toUpper());
    setTextColor(m_pair, Palette::textSecondary().resolve(scheme));
    m_age->setText(relativeDateText(entry.createdAt));
    setTextColor(m_age, Palette::textSecondary().resolve(scheme));
    const bool saved = entry.savedWordId.has_value();
    m_saveToggle->setLabel(saved ? ButtonLabel().symbol(QStringLiteral("bookmark.fill")).color(Palette::amber())
                                 : ButtonLabel()
                                       .symbol(QStringLiteral("bookmark"))
                                       .color(withOpacity(Palette::textPrimary().resolve(scheme), 0.72)));
    m_saveToggle->setAccessibleName(saved ? tr("Remove from Saved") : tr("Save"));
    m_saveToggle->setToolTip(m_saveToggle->accessibleName());
}

void Mac_LibraryDetailPane::rebuildBody(const Mac_LibraryEntry &entry, const Body &body)
{
    // The open dropdown was made with the old body's entry and tags and is placed by its add
    // button, so it cannot outlast that body.
    closeAddTagOverlay();
    // The same entry with another text shown: the swap's new text fades in.
    const bool swapped
        = m_shownBody && m_shownBody->id == body.id && m_shownBody->displayedTarget != body.displayedTarget;
    // Replaced only after the comparison above, which needs the previous body.
    m_shownBody = body;
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_bodyLayout = new QVBoxLayout(content);
    m_bodyLayout->setContentsMargins(20, 20, 20, 20);
    m_bodyLayout->setSpacing(20);

    // The handlers below capture copies of these strings: they run long after the entry reference
    // passed in has ended.
    const QString sourceWord = entry.sourceWord;
    const QString sourceCode = entry.sourceCode;
    m_sourceBlock = new LibraryDetailTextBlock(m_viewModel,
                                               {QStringLiteral("source-") + entry.id.toString(),
                                                Mac_LibraryEntry::languageName(sourceCode), sourceWord, false});
    connect(m_sourceBlock, &LibraryDetailTextBlock::speakRequested, this,
            [this, sourceWord, sourceCode] { speak(sourceWord, sourceCode); });
    connect(m_sourceBlock, &LibraryDetailTextBlock::copyRequested, this,
            [this, sourceWord] { copyToPasteboard(sourceWord); });
    m_bodyLayout->addWidget(m_sourceBlock);

    auto *target = new QWidget;
    auto *targetLayout = new QVBoxLayout(target);
    targetLayout->setContentsMargins(0, 0, 0, 0);
    targetLayout->setSpacing(0);
    const QString displayed = body.displayedTarget;
    const QString targetCode = entry.targetCode;
    m_targetBlock = new LibraryDetailTextBlock(
        m_viewModel,
        {QStringLiteral("target-") + entry.id.toString(), Mac_LibraryEntry::languageName(targetCode), displayed, true});
    connect(m_targetBlock, &LibraryDetailTextBlock::speakRequested, this,
            [this, displayed, targetCode] { speak(displayed, targetCode); });
    connect(m_targetBlock, &LibraryDetailTextBlock::copyRequested, this,
            [this, displayed] { copyToPasteboard(displayed); });
    m_targetOpacity = new QGraphicsOpacityEffect(m_targetBlock);
    // Starts invisible when the view model hides the text or when a swap is to fade in. This works
    // whether the render comes before or after the view model turns the text visible again:
    // before, the visibility signal starts the fade; after, the call below does.
    m_targetOpacity->setOpacity(m_viewModel.isDetailTargetTextVisible() && !swapped ? 1.0 : 0.0);
    m_targetBlock->setGraphicsEffect(m_targetOpacity);
    if (swapped)
        fadeTargetBlock();
    targetLayout->addWidget(m_targetBlock);
    // Cleared first, since an entry without alternatives builds no view and the pointer would
    // still name the old body's.
    m_alternatives = nullptr;
    if (!body.alternatives.isEmpty()) {
        m_alternatives = new Mac_AlternativesView;
        m_alternatives->setItems(body.alternatives, displayed);
        // A copy for the handler, so that a later click compares against the entry this body was
        // built from.
        const Mac_LibraryEntry shown = entry;
        connect(m_alternatives, &Mac_AlternativesView::alternativeChosen, this,
                [this, shown](const QString &alternative) { selectAlternative(alternative, shown); });
        targetLayout->addWidget(m_alternatives);
    }
    m_bodyLayout->addWidget(target);

    // The stored analysis alone: nothing loads and nothing streams here.
    m_analysisCard = nullptr;
    if (entry.wordAnalysis()) {
        m_analysisCard = new Mac_UsageExamplesView;
        UsageExamplesContent content;
        content.wordAnalysis = entry.wordAnalysis();
        m_analysisCard->setContent(content);
        m_bodyLayout->addWidget(m_analysisCard);
    }

    const Mac_LibraryEntry tagged = entry;
    m_tagsEditor = new Mac_LibraryDetailTagsEditor({Mac_LibraryEntry::languageName(entry.targetCode), entry.userTags});
    connect(m_tagsEditor, &Mac_LibraryDetailTagsEditor::removeTagRequested, this,
            [this, tagged](const QString &tag) { m_actions.removeTag(tag, tagged); });
    connect(m_tagsEditor, &Mac_LibraryDetailTagsEditor::toggleAddTagDropdownRequested, this,
            &Mac_LibraryDetailPane::toggleAddTagDropdown);
    m_bodyLayout->addWidget(m_tagsEditor);
    m_bodyLayout->addStretch(1);
    // The old body may be delivering the click that changed it.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // setWidget() deletes a widget the area still holds on the spot, which is why the old body is
    // taken out beforehand and deleted later.
    m_scroll->setWidget(content);
    // setWidget() has just switched the background fill on again.
    content->setAutoFillBackground(false);
}

// Changes only the view model; the overlay itself appears or goes in renderAddTagOverlay(). The
// query is emptied both ways, so each opening starts with a blank search.
void Mac_LibraryDetailPane::toggleAddTagDropdown()
{
    m_viewModel.setAddTagQuery(QString());
    m_viewModel.setAddTagDropdownOpen(!m_viewModel.isAddTagDropdownOpen());
}

// Makes the overlay follow the view model's open flag. It is built once per opening; later renders
// pass on the query and place it again, which keeps the field's focus and cursor.
void Mac_LibraryDetailPane::renderAddTagOverlay(const Mac_LibraryEntry &entry, const LibraryData &data)
{
    if (!m_viewModel.isAddTagDropdownOpen() || !m_tagsEditor) {
        closeAddTagOverlay();
        return;
    }
    m_offeredTags = LibraryAddTagMenu::offeredTags(data.tagCounts, data.tagNames);
    if (!m_addTagDropdownOverlay) {
        m_addTagDropdownOverlay = new Mac_DismissableOverlay(this);
        // Dismissing closes nothing directly: it resets the view model, and the next render takes
        // the overlay away.
        connect(m_addTagDropdownOverlay, &Mac_DismissableOverlay::dismissed, this, [this] {
            m_viewModel.setAddTagQuery(QString());
            m_viewModel.setAddTagDropdownOpen(false);
        });
        const Mac_LibraryEntry shown = entry;
        m_addTagDropdown = new Mac_LibraryAddTagDropdown({m_offeredTags, entry.userTags, m_viewModel.addTagQuery()},
                                                         m_addTagDropdownOverlay);
        // The tag goes to the entry the dropdown was opened for, captured by value, whatever
        // m_entry holds by then.
        connect(m_addTagDropdown, &Mac_LibraryAddTagDropdown::tagSelected, this, [this, shown](const QString &tag) {
            m_actions.addTag(tag, shown);
            m_viewModel.setAddTagDropdownOpen(false);
        });
        // The dropdown empties its search before this signal, which has already cleared the view
        // model's query. The text is put back because addTagFromQuery() takes no argument: typing
        // " work " leads to an empty query, then to "work", then to the action.
        connect(m_addTagDropdown, &Mac_LibraryAddTagDropdown::tagCreated, this, [this](const QString &text) {
            m_viewModel.setAddTagQuery(text);
            m_actions.addTagFromQuery();
            m_viewModel.setAddTagDropdownOpen(false);
        });
        connect(m_addTagDropdown, &Mac_LibraryAddTagDropdown::queryChanged, this,
                [this](const QString &query) { m_viewModel.setAddTagQuery(query); });
        m_addTagDropdownOverlay->setContent(m_addTagDropdown);
        m_addTagDropdownOverlay->show();
    } else {
        // Typed text has already reached the view model through queryChanged, so this is usually
        // equal and setQuery() leaves the field alone.
        m_addTagDropdown->setQuery(m_viewModel.addTagQuery());
    }
    placeAddTagDropdown();
}

// Called after a render, a scroll and a resize, so any of the parts may be absent; it then does
// nothing.
void Mac_LibraryDetailPane::placeAddTagDropdown()
{
    if (!m_addTagDropdownOverlay || !m_addTagDropdown || !m_tagsEditor || !m_entry)
        return;
    // The overlay covers the whole pane from its origin, so a point in the pane's coordinates
    // means the same inside the overlay. That is why the anchor below is mapped to the pane and
    // the result is used directly to move the dropdown.
    m_addTagDropdownOverlay->setGeometry(rect());
    m_addTagDropdownOverlay->raise();
    const StyledButton *button = m_tagsEditor->addTagButton();
    const QRectF anchor(QPointF(button->mapTo(this, QPoint(0, 0))), QSizeF(button->size()));
    // Worked out from the tags and the query, not read from the widget, so a dropdown that has
    // only just been created can be placed too.
    const qreal height
        = LibraryAddTagMenu::estimatedHeight(m_offeredTags, m_entry->userTags, m_viewModel.addTagQuery());
    m_addTagDropdown->move(LibraryAddTagMenu::placement(width(), anchor, height).toPoint());
}

// Hides at once but deletes later, since a row of the dropdown may still be delivering its click.
// Both pointers are cleared right away, so the next render can build a new overlay and other calls
// skip the old one. Calling it with nothing open is harmless.
void Mac_LibraryDetailPane::closeAddTagOverlay()
{
    if (m_addTagDropdownOverlay) {
        m_addTagDropdownOverlay->hide();
        m_addTagDropdownOverlay->deleteLater();
    }
    m_addTagDropdownOverlay = nullptr;
    m_addTagDropdown = nullptr;
}

void Mac_LibraryDetailPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddTagDropdown();
}

void Mac_LibraryDetailPane::speak(const QString &text, const QString &languageCode)
{
    if (text.isEmpty())
        return;
    m_viewModel.speechSynthesizer().speak(text, languageCode);
}

void Mac_LibraryDetailPane::copyToPasteboard(const QString &text)
{
    Helper::shared().copyString(text);
}

void Mac_LibraryDetailPane::selectAlternative(const QString &alternative, const Mac_LibraryEntry &entry)
{
    // The comparison is with the text on show, not the entry's own word, so picking the
    // alternative already displayed causes no fade.
    const QString current = m_viewModel.detailTargetTextOverride().value_or(entry.targetWord);
    if (LibraryDetailAlternatives::isSameText(alternative, current))
        return;
    m_viewModel.setDetailTargetTextVisible(false);
    const quint64 generation = m_selectionGeneration;
    // The pane may be destroyed during the wait; the guarded pointer then turns null and the task
    // ends without touching it.
    QPointer<Mac_LibraryDetailPane> self = this;
    Scheduler::shared().schedule(std::chrono::milliseconds(fadeMilliseconds), [self, generation, alternative] {
        // If the count was 3 at the click and another entry has been selected since, it is now 4,
        // and the old entry's alternative is dropped.
        if (!self || self->m_selectionGeneration != generation)
            return;
        // The text changes while still hidden, and only then is it shown again; in the other order
        // the old text would begin to fade back in.
        self->m_viewModel.setDetailTargetTextOverride(alternative);
        self->m_viewModel.setDetailTargetTextVisible(true);
    });
}

void Mac_LibraryDetailPane::fadeTargetBlock()
{
    if (!m_targetOpacity)
        return;
    // Owned by the effect, so a fade still running ends with the body it belongs to.
    auto *fade = new QPropertyAnimation(m_targetOpacity, "opacity", m_targetOpacity);
    const bool visible = m_viewModel.isDetailTargetTextVisible();
    fade->setDuration(fadeMilliseconds);
    fade->setEasingCurve(visible ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    // No start value is set, so the fade begins at the current opacity. Turned around at 0.4, it
    // runs from 0.4 to 1.0 without a jump.
    fade->setEndValue(visible ? 1.0 : 0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quillbox
