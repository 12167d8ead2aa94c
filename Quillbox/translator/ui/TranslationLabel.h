#pragma once

#include <QLabel>
#include <QTextLayout>

#include <array>
#include <memory>
#include <vector>

namespace quillbox {

// The result card's translation: plain, wrapped text that can be selected with the mouse and the
// keyboard and copied, read by a screen reader as the label it is. Qt's selectable label lays its
// whole text out again for every text it is given, every size asked and every paint; a streamed
// answer grows by a few words a frame. This one keeps each paragraph's layout for the width it was
// laid out at: a text that continues the last lays out again only its last paragraph, a size asked
// again comes from the layout at hand, a height asked at another width is measured apart, and a
// paint draws the lines it covers.
class TranslationLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(TranslationLabel)

public:
    explicit TranslationLabel(QWidget *parent = nullptr);
    ~TranslationLabel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // The selected part of the text, empty without a selection.
    QString selection() const;
    void selectAll();
    void copy() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Paragraph {
        // Where the paragraph starts in the text; it ends before the next line break or at the end.
        qsizetype start = 0;
        std::unique_ptr<QTextLayout> layout;
        qreal top = 0;
        qreal height = 0;
        qreal firstLineHeight = 0;
        // Its widest run without a break, its width on one line, and what the spaces it ends in take.
        qreal widestRun = 0;
        qreal oneLineWidth = 0;
        qreal trailingSpaces = 0;
    };
    // A text's paragraphs at one text width.
    struct Layouts {
        QString text;
        qreal width = -1;
        std::vector<Paragraph> paragraphs;
    };
    struct Hint {
        int width = 0;
        qreal widestRun = 0;
        const Layouts &layouts;
    };
    struct Place {
        const Paragraph *paragraph = nullptr;
        QTextLine line;
    };

    // The room the text has at a width of the label, its margin and indent taken off.
    qreal textWidthFor(int width) const;
    int extraWidth() const;
    int extraHeight() const;
    // Brings the shown layouts up to the label's text at the given text width.
    void layOut(qreal textWidth) const;
    // Brings the layouts up to the label's text at the given text width, laying out only the last
    // paragraph again when the text continues theirs; without keepLayouts only the heights stay.
    void bringUp(Layouts &layouts, qreal textWidth, bool keepLayouts) const;
    // The layouts that give the height at a text width.
    const Layouts &laidOutAt(qreal textWidth) const;
    static qreal heightOf(const Layouts &layouts);
    // The width the text would take and the layouts of its height there.
    Hint hint() const;
    void layOutParagraph(Paragraph &paragraph, qsizetype end, qreal top, qreal textWidth) const;
    void forgetLayout() const;
    // The text's top left inside the label.
    QPointF origin() const;
    Place placeOf(qsizetype position) const;
    qsizetype positionAt(QPointF point) const;
    qsizetype movedPosition(qsizetype position, const QKeyEvent *event, bool &recognised) const;
    std::pair<qsizetype, qsizetype> wordAround(qsizetype position) const;
    void select(qsizetype anchor, qsizetype cursor);
    void copyTo(int mode) const;

    // What is painted and selected, at the width laid out last for it.
    mutable Layouts m_shown;
    // The heights at the last two other widths a height was asked for, the last first.
    mutable std::array<Layouts, 2> m_measured;

    // Set back when the label is given a text that does not continue the last.
    mutable qsizetype m_anchor = 0;
    mutable qsizetype m_cursor = 0;
    bool m_selectingWords = false;
    // The word a double click selected, kept whole while the drag goes on.
    std::pair<qsizetype, qsizetype> m_firstWord;
};

} // namespace quillbox
