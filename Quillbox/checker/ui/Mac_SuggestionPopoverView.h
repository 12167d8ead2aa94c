#pragma once

#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/checker/ui/Mac_TextDiff.h"
#include "Quillbox/design/ColorScheme.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quillbox {

class StyledButton;

// The card of one finding: its kind, the checker's message, the change as an inline difference, and the
// buttons that apply it, add the word to the library or dismiss it. Built afresh for every card.
class Mac_SuggestionPopoverView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SuggestionPopoverView)

public:
    static constexpr int cardWidth = 420;
    static constexpr qreal cornerRadius = 12;

    // The "To Library" button is there only when offersLibrary.
    Mac_SuggestionPopoverView(ResolvedGrammarSpan span, bool offersLibrary, qreal maxContentWidth,
                              QWidget *parent = nullptr);

    const ResolvedGrammarSpan &span() const { return m_span; }
    // "library" or "dismiss" while the pointer is on that button.
    std::optional<QString> hoveredPill() const { return m_hoveredPill; }

    // The dot's colour for a finding's type.
    static QColor kindColor(const QString &type, ColorScheme scheme);
    // The header's title before it is upper-cased: the type, or "Did you mean?" for a suggestion.
    static QString title(const QString &type);
    // The difference as rich text of escaped segments: kept, struck through in red, added in bold.
    static QString diffText(const QList<Mac_TextDiff::Segment> &segments, ColorScheme scheme);

    // The card's height at its fixed width.
    int cardHeight() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // "Apply".
    void applyRequested();
    // The close button.
    void closeRequested();
    // "Dismiss".
    void skipRequested();
    // "To Library".
    void ignoreRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StyledButton *pill(const QString &symbol, const QString &text, const QString &identifier);
    void setHoveredPill(std::optional<QString> identifier);

    ResolvedGrammarSpan m_span;
    std::optional<QString> m_hoveredPill;
    StyledButton *m_library = nullptr;
    StyledButton *m_dismiss = nullptr;
};

} // namespace quillbox
