/*
 * Builds a search field above a scrolling list of tag rows, with a create row between them when
 * the typed text calls for one. The field's text drives the rest: a change is stored as the query,
 * the rows are built anew from it, and queryChanged goes out. Clicking a row or pressing Return
 * takes that same path by emptying the field, and only then emits the tag. The two tag lists stay
 * as the constructor received them; only the query changes later. Showing the dropdown schedules
 * focus for the field, and hiding it cancels that step.
 */
#include "Quillbox/library/ui/Mac_LibraryAddTagDropdown.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/DeferredFocus.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/library/model/LibraryAddTagMenu.h"
#include "Quillbox/library/ui/LibraryDropdownHover.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownDivider.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace quillbox {

namespace {

// The plain search field over its rounded, faintly filled background.
class SearchFieldFrame : public QWidget
{
public:
    SearchFieldFrame(QLineEdit *field, QWidget *parent)
        : QWidget(parent)
        , m_field(field)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        // Adding the field to the layout makes this frame its parent, so the two are destroyed
        // together.
        layout->addWidget(field);
        setFixedHeight(30);
        applyColors();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::roundedRect(QRectF(rect()), 8),
                         withOpacity(Palette::glassFillAlt().resolve(Appearance::of(this)), 0.72));
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyColors();
    }

private:
    // The field keeps these colors in its own palette, so a change of appearance has to set them
    // again; the background needs no such step, being resolved at each paint. The transparent base
    // lets the rounded fill show through.
    void applyColors()
    {
        const ColorScheme scheme = Appearance::of(this);
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, withOpacity(Palette::textPrimary().resolve(scheme), 0.9));
        palette.setColor(QPalette::PlaceholderText, Palette::textSecondary().resolve(scheme));
        m_field->setPalette(palette);
    }

    QLineEdit *m_field;
};

void paintSymbolAndText(QPainter &painter, const QRectF &contents, const QString &symbol, const QColor &symbolColor,
                        FontWeight symbolWeight, const QString &text, const QColor &textColor)
{
    // The symbol is centered in a square box at the left edge and the text starts 8 after it. Were
    // the box 16 wide, the symbol's center would lie at 8 and the text would begin at 24.
    const qreal box = SymbolIcon::boxSize(12);
    SymbolIcon::paintAt(painter, symbol, QPointF(contents.left() + box / 2, contents.center().y()), 12, symbolColor,
                        symbolWeight);
    LibraryTextPainter::draw(painter, contents.adjusted(box + 8, 0, 0, 0), text,
                             LibraryTextPainter::font(12.5, FontWeight::regular), textColor);
}

} // namespace

Mac_LibraryAddTagDropdown::Mac_LibraryAddTagDropdown(Options options, QWidget *parent)
    : Mac_LibraryDropdownContainer(LibraryAddTagMenu::width, parent)
    , m_options(std::move(options))
    , m_field(new QLineEdit)
    , m_createSection(new QWidget)
    , m_list(new QScrollArea)
    , m_listLayout(nullptr)
    , m_hover(new LibraryDropdownHover(this))
    , m_focusStep(std::make_unique<DeferredFocus>(m_field))
{
    setAccessibleName(tr("Add tag"));
    contentLayout()->setSpacing(4);
    m_field->setFrame(false);
    m_field->setPlaceholderText(tr("Find or create tag..."));
    m_field->setAccessibleName(tr("Find or create tag..."));
    m_field->setFont(Fonts::system(12.5));
    // Set before textChanged is connected: with a non-empty query the signal would otherwise run
    // rebuildRows() while m_listLayout is still null.
    m_field->setText(m_options.query);
    contentLayout()->addWidget(new SearchFieldFrame(m_field, this));
    // The query is stored before the rows are rebuilt, since rebuildRows() reads m_options.query
    // and not the field. Listeners hear of the change last, when the rows already match it.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_options.query = text;
        rebuildRows();
        Q_EMIT queryChanged(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &Mac_LibraryAddTagDropdown::submit);

    auto *createLayout = new QVBoxLayout(m_createSection);
    createLayout->setContentsMargins(0, 0, 0, 0);
    createLayout->setSpacing(4);
    contentLayout()->addWidget(m_createSection);

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    auto *listContent = new QWidget;
    listContent->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(listContent);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    m_list->setWidget(listContent);
    // Repeated on purpose: QScrollArea::setWidget() turns the background fill on for the widget it
    // is given.
    listContent->setAutoFillBackground(false);
    contentLayout()->addWidget(m_list);
    rebuildRows();
}

// Defined here, where DeferredFocus is a complete type, as the unique_ptr needs for deleting it;
// the header only declares the class.
Mac_LibraryAddTagDropdown::~Mac_LibraryAddTagDropdown() = default;

QString Mac_LibraryAddTagDropdown::query() const
{
    return m_field->text();
}

void Mac_LibraryAddTagDropdown::setQuery(const QString &query)
{
    // Stops the loop in which a typed change reaches the caller and comes back as a query. Setting
    // equal text again would also move the cursor to the end and clear the selection and undo
    // history.
    if (query != m_field->text())
        m_field->setText(query);
}

QList<QString> Mac_LibraryAddTagDropdown::listedTags() const
{
    return m_listedTags;
}

void Mac_LibraryAddTagDropdown::rebuildRows()
{
    m_hover->clear();
    // Later: the row whose click changed the query is still delivering that click.
    for (QWidget *section : {m_createSection, m_list->widget()}) {
        // findChildren() returns a list of its own, so rows can be detached while it is walked.
        // Losing its parent also takes a row out of the section's layout at once, though the
        // object lives until control returns to the event loop.
        for (QWidget *old : section->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    // With the rows gone, what remains is the stretch added at the end of the previous build; left
    // in place, it would pile up with each rebuild and sit above the new rows.
    while (QLayoutItem *spacer = m_listLayout->takeAt(0))
        delete spacer;

    // For a query of "  new tag " this is "new tag", the text the create row shows and emits. The
    // model functions below get the query as typed.
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(m_options.query);
    m_listedTags = LibraryAddTagMenu::matchingTags(m_options.tags, m_options.selectedTags, m_options.query);
    const bool showsCreate = LibraryAddTagMenu::showsCreateRow(m_options.tags, m_options.query);
    m_createSection->setVisible(showsCreate);
    if (showsCreate) {
        const QString label = tr("Create \"%1\"").arg(trimmed);
        auto *create = new Mac_LibraryDropdownRow(
            QStringLiteral("create"), label, [label](QPainter &painter, const QRectF &contents, ColorScheme scheme) {
                paintSymbolAndText(painter, contents, QStringLiteral("plus"), Palette::accent().resolve(scheme),
                                   FontWeight::semibold, label,
                                   withOpacity(Palette::textPrimary().resolve(scheme), 0.86));
            });
        // The text is captured by value because emptying the field rebuilds the rows and detaches
        // this one before the signal is emitted. Its deferred deletion keeps the row, and with it
        // the captured text, alive through the handler.
        connect(create, &QAbstractButton::clicked, this, [this, trimmed] {
            setQuery(QString());
            Q_EMIT tagCreated(trimmed);
        });
        m_hover->watch(create);
        m_createSection->layout()->addWidget(create);
        if (!m_listedTags.isEmpty())
            m_createSection->layout()->addWidget(new Mac_LibraryDropdownDivider);
    }
    for (const QString &tag : std::as_const(m_listedTags)) {
        auto *row = new Mac_LibraryDropdownRow(
            tag, tag, [tag](QPainter &painter, const QRectF &contents, ColorScheme scheme) {
                paintSymbolAndText(painter, contents, QStringLiteral("tag"), Palette::textSecondary().resolve(scheme),
                                   FontWeight::medium, tag, withOpacity(Palette::textPrimary().resolve(scheme), 0.86));
            });
        // Same order as for the create row: the search is emptied, then the captured tag is
        // emitted. Nothing of the dropdown is touched after the signal, whose handler may close
        // it.
        connect(row, &QAbstractButton::clicked, this, [this, tag] {
            setQuery(QString());
            Q_EMIT tagSelected(tag);
        });
        m_hover->watch(row);
        m_listLayout->addWidget(row);
    }
    // Shown only without a search. A typed text that matches nothing leaves the list without rows
    // and without this line; a query of spaces alone counts as no search.
    if (m_listedTags.isEmpty() && trimmed.isEmpty()) {
        auto *empty = new QLabel(tr("No tags yet"));
        empty->setTextFormat(Qt::PlainText);
        empty->setFont(Fonts::system(12));
        empty->setContentsMargins(10, 0, 10, 0);
        empty->setFixedHeight(28);
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, Palette::textSecondary().resolve(Appearance::of(this)));
        empty->setPalette(palette);
        m_listLayout->addWidget(empty);
    }
    // Takes up the spare height so the rows stay at the top. The next rebuild removes it again.
    m_listLayout->addStretch(1);
    // An empty list keeps its place in the stack, with the spacing before it.
    m_list->setFixedHeight(int(LibraryAddTagMenu::listHeight(m_listedTags.size(), m_options.query)));
}

void Mac_LibraryAddTagDropdown::submit()
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(m_options.query);
    // Return does nothing for blank text or for a tag that already exists; an existing tag is
    // added by clicking its row. The trimmed text is taken before setQuery(), which overwrites the
    // stored query.
    if (trimmed.isEmpty() || LibraryAddTagMenu::hasExactMatch(m_options.tags, trimmed))
        return;
    setQuery(QString());
    Q_EMIT tagCreated(trimmed);
}

void Mac_LibraryAddTagDropdown::showEvent(QShowEvent *event)
{
    Mac_LibraryDropdownContainer::showEvent(event);
    m_focusStep->schedule();
}

void Mac_LibraryAddTagDropdown::hideEvent(QHideEvent *event)
{
    Mac_LibraryDropdownContainer::hideEvent(event);
    // A dropdown hidden before the scheduled step has run must not pull the focus into its field
    // afterwards.
    m_focusStep->cancel();
}

bool Mac_LibraryAddTagDropdown::isSearchFocused() const
{
    return m_field->hasFocus();
}

const std::optional<QString> &Mac_LibraryAddTagDropdown::hoveredRow() const
{
    return m_hover->hoveredRow();
}

} // namespace quillbox
