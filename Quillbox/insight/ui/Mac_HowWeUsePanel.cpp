/*
 * Builds the chat panel from a header, a scrolling conversation and an input row, and keeps them
 * in step with the view model, which holds the draft and the messages. Typing writes the draft to
 * the view model, whose change signal comes back through syncDraft(). Return and the send button
 * hand over to m_chat, and syncBubbles() shows whatever messages the view model then reports.
 * Showing the panel opens the chat and scrolls to the newest bubble.
 */
#include "Quillbox/insight/ui/Mac_HowWeUsePanel.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/ButtonStyle.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_GlassChipModifier.h"
#include "Quillbox/design/Mac_PanelCloseButtonStyle.h"
#include "Quillbox/design/ModifiedView.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/design/ThinScrollBar.h"
#include "Quillbox/insight/ui/InsightLabel.h"
#include "Quillbox/insight/ui/Mac_HowWeUseBubble.h"
#include "Quillbox/insight/ui/SymbolLabel.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// The round accent send button with its white paper plane.
class SendButtonStyle : public ButtonStyle
{
public:
    explicit SendButtonStyle(QColor accent)
        : m_accent(std::move(accent))
    {
    }

    // The proposed size is ignored. Since the size is square, the ellipse of hitShape() comes out
    // as a circle.
    QSizeF sizeThatFits(const QSizeF &) const override { return {28, 28}; }
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override
    {
        return LabelEnvironment::make(scheme, Qt::white, 13.5, FontWeight::medium, state.on);
    }
    QPainterPath hitShape(const QRectF &rect) const override
    {
        QPainterPath circle;
        circle.addEllipse(rect);
        return circle;
    }
    ButtonAnimations animations() const override { return {}; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<SendButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &, ColorScheme) const override
    {
        // Filling the hit shape itself keeps the visible disc and the clickable area the same.
        painter.fillPath(hitShape(rect), m_accent);
    }
    // A constant scale and the empty animations() keep the button still in every state, pressed or
    // not.
    qreal scale(const ButtonState &) const override { return 1.0; }

private:
    QColor m_accent;
};

// A conversation as tall as its bubbles, up to the panel's limit; beyond that it scrolls.
class ConversationArea : public QScrollArea
{
public:
    explicit ConversationArea(QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // The list takes the viewport's width, so long bubbles wrap. With the horizontal bar off
        // there would be no bar to reach text that ran past the edge.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
    }

    QSize sizeHint() const override
    {
        if (!widget())
            return {};
        // Wrapped text has a height only for a given width, so the list is asked at the viewport's
        // width, or at 400 while the viewport has none yet. The result is capped: a content height
        // of 150 gives 150, one of 600 gives 280.
        const int width = viewport()->width() > 0 ? viewport()->width() : 400;
        const int content
            = widget()->hasHeightForWidth() ? widget()->heightForWidth(width) : widget()->sizeHint().height();
        return {width, std::min(content, int(Mac_HowWeUsePanel::maximumConversationHeight))};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // A new width wraps the bubbles differently and so changes the height sizeHint() reports.
        // Without this call the panel's layout would go on using the old hint.
        updateGeometry();
    }
};

} // namespace

Mac_HowWeUsePanel::Mac_HowWeUsePanel(Mac_MainViewModel &viewModel, AIGatewayService &service, QColor accentColor,
                                     QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_chat(viewModel, service)
    , m_accentColor(std::move(accentColor))
{
    setAccessibleName(tr("Explain conversation"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolLabel(
        QStringLiteral("bubble.left"), 12, FontWeight::semibold,
        [accent = m_accentColor](ColorScheme) { return accent; }, this));
    header->addWidget(new InsightLabel(
        tr("Explain").toUpper(), Fonts::tracked(Fonts::system(10.5, FontWeight::semibold), 0.84),
        [accent = m_accentColor](ColorScheme) { return accent; }, this));
    header->addStretch(1);
    auto *close = new StyledButton(Mac_PanelCloseButtonStyle(), ButtonLabel().text(tr("Close")), this);
    // The click only clears the flag in the view model; no widget is hidden here.
    connect(close, &QAbstractButton::clicked, this, [this] { m_viewModel.setShowHowWeUsePanel(false); });
    header->addWidget(close);
    layout->addLayout(header);

    m_conversation = new ConversationArea(this);
    m_conversation->setAccessibleName(tr("Explain messages"));
    m_conversation->setMaximumHeight(maximumConversationHeight);
    auto *list = new QWidget(m_conversation);
    list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 4, 0);
    m_rows->setSpacing(8);
    // This stretch must stay the last item of m_rows. It packs the bubbles at the top,
    // syncBubbles() inserts each row just before it, and clearing stops when it alone is left.
    m_rows->addStretch(1);
    // QScrollArea takes ownership of the list here and switches its background fill on, so the
    // fill has to be switched off after this call, not just before it.
    m_conversation->setWidget(list);
    // The list lies on the panel's own surface.
    list->setAutoFillBackground(false);
    m_conversation->verticalScrollBar()->setStyleSheet(ThinScrollBar::styleSheet(Appearance::of(this)));
    layout->addWidget(m_conversation);

    auto *inputRow = new ModifiedView(Mac_GlassChipModifier(18), this);
    // Its own height wherever the panel is placed: extra height is never the input's.
    inputRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(inputRow);
    row->setContentsMargins(12, 4, 4, 4);
    row->setSpacing(6);
    m_input = new QLineEdit(inputRow);
    m_input->setFrame(false);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_input->setFont(Fonts::system(12.5));
    // Text and placeholder have separate palette roles, so each gets its own colour; the style
    // sheet above sets the background only.
    QPalette inputPalette = m_input->palette();
    const ColorScheme scheme = Appearance::of(this);
    inputPalette.setColor(QPalette::Text, Palette::textPrimary().resolve(scheme));
    inputPalette.setColor(QPalette::PlaceholderText, Palette::textSecondary().resolve(scheme));
    m_input->setPalette(inputPalette);
    m_input->setPlaceholderText(tr("Ask a follow-up..."));
    m_input->setObjectName(QStringLiteral("chat.input"));
    m_input->setAccessibleName(tr("Ask a follow-up..."));
    row->addWidget(m_input, 1);
    m_send = new StyledButton(SendButtonStyle(m_accentColor),
                              ButtonLabel().symbol(QStringLiteral("paperplane"), 13.5, FontWeight::medium), inputRow);
    m_send->setObjectName(QStringLiteral("chat.send"));
    m_send->setAccessibleName(tr("Send"));
    Mac_CursorViewModifier::apply(m_send);
    row->addWidget(m_send);
    layout->addWidget(inputRow);

    // textEdited fires for the user's typing but not for setText(), so the setText() in
    // syncDraft() does not write the draft back and start a loop.
    connect(m_input, &QLineEdit::textEdited, &m_viewModel, &Mac_MainViewModel::setHowWeUseDraft);
    // Return calls submitDraft() whether or not the send button is enabled, so the button's state
    // does not guard this path.
    connect(m_input, &QLineEdit::returnPressed, this, [this] { m_chat.submitDraft(); });
    connect(m_send, &QAbstractButton::clicked, this, [this] { m_chat.submitDraft(); });
    connect(&m_viewModel, &Mac_MainViewModel::howWeUseDraftChanged, this, &Mac_HowWeUsePanel::syncDraft);
    connect(&m_viewModel, &Mac_MainViewModel::howWeUseMessagesChanged, this, &Mac_HowWeUsePanel::syncBubbles);
    // The first sync needs every widget built above: syncDraft() uses the field and the send
    // button, syncBubbles() the row layout and the scroll area. It also picks up a draft or
    // messages that were there before the connections.
    syncDraft();
    syncBubbles();
}

Mac_HowWeUsePanel::~Mac_HowWeUsePanel() = default;

void Mac_HowWeUsePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This runs at every showing, not just the first, so open() has to bear being called with a
    // conversation already there.
    m_chat.open();
    scrollToNewest();
}

void Mac_HowWeUsePanel::syncDraft()
{
    const QString draft = m_viewModel.howWeUseDraft();
    // setText() moves the cursor to the end and drops the undo history. Skipping equal text keeps
    // the user's own typing, echoed by the view model, from disturbing the field.
    if (m_input->text() != draft)
        m_input->setText(draft);
    // A draft of blanks only leaves the button disabled; blanks around real text do not.
    m_send->setEnabled(!draft.trimmed().isEmpty());
}

// Bubbles are updated in place while their ids stay in order, so a streaming answer only re-lays its own.
void Mac_HowWeUsePanel::syncBubbles()
{
    const QList<Mac_HowWeUseMessage> messages = m_viewModel.howWeUseMessages();
    // Bubbles survive only if their ids are a prefix of the messages' ids. With bubbles 1, 2 the
    // messages 1, 2, 3 keep both and add one, while 1, 3 or 1 alone rebuild the list.
    bool sameIds = messages.size() >= m_bubbles.size();
    for (qsizetype index = 0; sameIds && index < m_bubbles.size(); ++index)
        sameIds = m_bubbles.at(index)->message().id == messages.at(index).id;
    if (!sameIds) {
        // Deleting a row's widget deletes the bubble inside it, so m_bubbles holds dangling
        // pointers until it is cleared below. The widget is read from the item before the item is
        // deleted, and the last item, the stretch, stays.
        while (m_rows->count() > 1) {
            QLayoutItem *item = m_rows->takeAt(0);
            delete item->widget();
            delete item;
        }
        m_bubbles.clear();
    }
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const Mac_HowWeUseMessage &message = messages.at(index);
        // After a rebuild m_bubbles is empty, so every message takes the creating path below.
        // Otherwise an unchanged message is skipped and costs no new layout.
        if (index < m_bubbles.size()) {
            if (!(m_bubbles.at(index)->message() == message))
                m_bubbles.at(index)->setMessage(message);
            continue;
        }
        auto *row = new QWidget(m_rows->parentWidget());
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto *bubble = new Mac_HowWeUseBubble(message, m_accentColor, row);
        // The spacer goes on the left of a user's bubble and on the right of the others, which
        // pushes them to opposite sides. It expands, but keeps at least 42 free.
        const bool isUser = message.role == Mac_HowWeUseMessage::Role::User;
        if (isUser)
            rowLayout->addSpacerItem(new QSpacerItem(42, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        rowLayout->addWidget(bubble);
        if (!isUser)
            rowLayout->addSpacerItem(new QSpacerItem(42, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // The row goes in before the stretch and the bubble at the end of m_bubbles, so an index
        // means the same message in both.
        m_rows->insertWidget(m_rows->count() - 1, row);
        m_bubbles.append(bubble);
    }
    m_conversation->setVisible(!messages.isEmpty());
    // The scroll area's hint depends on its content, so the layout is told to ask for it again.
    m_conversation->updateGeometry();
    if (!messages.isEmpty())
        scrollToNewest();
}

// On the next turn, once the list has laid out the changed bubble.
void Mac_HowWeUsePanel::scrollToNewest()
{
    // The panel may be gone when the posted call runs, so it holds a guarded pointer to the scroll
    // area instead of the panel.
    MainQueue::post([area = QPointer<QScrollArea>(m_conversation)] {
        if (!area)
            return;
        QScrollBar *bar = area->verticalScrollBar();
        // With no start value set, the animation begins at the bar's present position. It belongs
        // to the bar and deletes itself when it stops.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(160);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        // The maximum is read here, inside the posted call, because before the layout it would
        // still be that of the old content.
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace quillbox
