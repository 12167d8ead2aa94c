#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace quillbox {

// The result card's translation: plain, wrapped text that can be selected with the mouse and the
// keyboard and copied, read by a screen reader as the label it is. Qt's selectable label lays its
// whole text out again for every text it is given, every size asked and every paint; a streamed
// answer grows by a few words a frame. This one keeps each paragraph's layout for the width it was
// laid out at: a text that continues the last lays out again only its last paragraph, a size asked
// again comes from the layout at hand, and a paint draws the lines it covers.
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
    };
    struct Place {
        const Paragraph *paragraph = nullptr;
        QTextLine line;
    };

    // The room the text has at a width of the label, its margin and indent taken off.
    qreal textWidthFor(int width) const;
    int extraWidth() const;
    int extraHeight() const;
    // Brings the layouts up to the label's text at the given text width.
    void layOut(qreal textWidth) const;
    void layOutParagraph(Paragraph &paragraph, qsizetype end, qreal top, qreal textWidth) const;
    void forgetLayout() const;
    // Measures the runs between breaks the text has gained since the last call.
    void measureRuns() const;
    // The text's top left inside the label.
    QPointF origin() const;
    qreal heightOfText() const;
    Place placeOf(qsizetype position) const;
    qsizetype positionAt(QPointF point) const;
    qsizetype movedPosition(qsizetype position, const QKeyEvent *event, bool &recognised) const;
    std::pair<qsizetype, qsizetype> wordAround(qsizetype position) const;
    void select(qsizetype anchor, qsizetype cursor);
    void copyTo(int mode) const;

    // What the layouts belong to.
    mutable QString m_laidOutText;
    mutable qreal m_laidOutWidth = -1;
    mutable std::vector<Paragraph> m_paragraphs;
    // The widest run without a break and the longest paragraph on one line, measured as the text grows
    // up to the start of its last run.
    mutable QString m_measuredText;
    mutable qsizetype m_measuredUpTo = 0;
    mutable qreal m_lastRun = 0;
    mutable qreal m_widestWord = 0;
    mutable qreal m_widestParagraph = 0;
    mutable qreal m_paragraphSoFar = 0;

    // Set back when the label is given a text that does not continue the last.
    mutable qsizetype m_anchor = 0;
    mutable qsizetype m_cursor = 0;
    bool m_selectingWords = false;
    // The word a double click selected, kept whole while the drag goes on.
    std::pair<qsizetype, qsizetype> m_firstWord;
};

} // namespace quillbox
