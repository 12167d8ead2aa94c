#include "Quillbox/core/MarkdownAttributedString.h"

#include <QHash>

#include <array>
#include <vector>

namespace quillbox {

namespace {

bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && c.isPunct();
}

bool isValidUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// One left-to-right pass that cuts the text into pieces and records the delimiter runs and link
// openers; emphasis is then paired through one stack per kind of run. Nothing rescans the text from
// an opener and nothing recurses, so gateway text of any shape renders in linear time.
class InlineParser
{
public:
    explicit InlineParser(const QString &text)
        : m_text(text)
        , m_closeParen(text.indexOf(QLatin1Char(')')))
    {
        collectBacktickRuns();
    }

    AttributedString parse()
    {
        cutIntoPieces();
        pairEmphasis(0);
        return styledText();
    }

private:
    // A slice of the input that is shown as it stands.
    struct Piece {
        qsizetype from = 0;
        qsizetype length = 0;
        bool code = false;
    };
    // A run of "*", "_" or "~" that may open or close a style; it pairs with a run of its length.
    struct Delimiter {
        qsizetype piece = 0;
        int kind = 0;
        bool canOpen = false;
        bool canClose = false;
    };
    struct LinkOpener {
        qsizetype piece = 0;
        // The delimiters before the "[": the link text's own pair among themselves only.
        qsizetype delimiters = 0;
    };
    enum Style { Strong, Emphasis, Strikethrough, StyleCount };
    using StyleCounts = std::array<int, StyleCount>;
    // "*", "**", "***", "_", "__", "___", "~~".
    static constexpr int kindCount = 7;

    QChar at(qsizetype i) const { return i >= 0 && i < m_text.size() ? m_text.at(i) : QChar(); }

    qsizetype runLength(qsizetype i, QChar c) const
    {
        qsizetype n = 0;
        while (i + n < m_text.size() && m_text.at(i + n) == c)
            ++n;
        return n;
    }

    bool isBlank(qsizetype i) const
    {
        const QChar c = at(i);
        return c.isNull() || c.isSpace();
    }

    // A delimiter run may open when the next character is not blank, and close when the previous one
    // is not; "_" also must not sit inside a word.
    bool canOpen(qsizetype start, qsizetype length, QChar c) const
    {
        if (isBlank(start + length))
            return false;
        return c != QLatin1Char('_') || !at(start - 1).isLetterOrNumber();
    }
    bool canClose(qsizetype start, qsizetype length, QChar c) const
    {
        if (isBlank(start - 1))
            return false;
        return c != QLatin1Char('_') || !at(start + length).isLetterOrNumber();
    }

    static int delimiterKind(QChar c, qsizetype length)
    {
        if (c == QLatin1Char('~'))
            return 6;
        return (c == QLatin1Char('_') ? 3 : 0) + static_cast<int>(length) - 1;
    }

    static StyleCounts kindStyle(int kind)
    {
        if (kind == 6)
            return {0, 0, 1};
        const int length = kind % 3 + 1;
        return {length >= 2 ? 1 : 0, length != 2 ? 1 : 0, 0};
    }

    // Every maximal run of backticks, by length, so a code span finds its closing run directly.
    void collectBacktickRuns()
    {
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            if (m_text.at(i) != QLatin1Char('`'))
                continue;
            const qsizetype length = runLength(i, QLatin1Char('`'));
            m_backtickRuns[length].positions.push_back(i);
            i += length - 1;
        }
    }

    // The first run of exactly `length` backticks after `from`; callers ask in rising order of `from`.
    qsizetype codeClose(qsizetype from, qsizetype length)
    {
        const auto found = m_backtickRuns.find(length);
        if (found == m_backtickRuns.end())
            return -1;
        BacktickRuns &runs = found.value();
        while (runs.next < runs.positions.size() && runs.positions[runs.next] <= from)
            ++runs.next;
        return runs.next < runs.positions.size() ? runs.positions[runs.next] : -1;
    }

    // The first ")" at or after `from`; callers ask in rising order of `from`.
    qsizetype closeParen(qsizetype from)
    {
        if (m_closeParen >= 0 && m_closeParen < from)
            m_closeParen = m_text.indexOf(QLatin1Char(')'), from);
        return m_closeParen;
    }

    void addPiece(qsizetype from, qsizetype length, bool code = false)
    {
        m_pieces.push_back(Piece{from, length, code});
    }

    void cutIntoPieces()
    {
        const qsizetype size = m_text.size();
        qsizetype plainFrom = 0;
        qsizetype i = 0;
        // Ends the plain text before a piece of its own.
        const auto endPlain = [&]() {
            if (i > plainFrom)
                addPiece(plainFrom, i - plainFrom);
        };
        while (i < size) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\') && i + 1 < size && isAsciiPunctuation(m_text.at(i + 1))) {
                endPlain();
                addPiece(i + 1, 1);
                i += 2;
                plainFrom = i;
            } else if (c == QLatin1Char('`')) {
                const qsizetype ticks = runLength(i, c);
                const qsizetype close = codeClose(i, ticks);
                if (close >= 0) {
                    endPlain();
                    addPiece(i + ticks, close - i - ticks, true);
                    i = close + ticks;
                    plainFrom = i;
                } else {
                    i += ticks;
                }
            } else if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')) {
                const qsizetype run = runLength(i, c);
                const bool usable = c == QLatin1Char('~') ? run == 2 : run <= 3;
                const bool opens = usable && canOpen(i, run, c);
                const bool closes = usable && canClose(i, run, c);
                if (opens || closes) {
                    endPlain();
                    m_delimiters.push_back(
                        Delimiter{static_cast<qsizetype>(m_pieces.size()), delimiterKind(c, run), opens, closes});
                    addPiece(i, run);
                    plainFrom = i + run;
                }
                i += run;
            } else if (c == QLatin1Char('[')) {
                endPlain();
                m_linkOpeners.push_back(
                    LinkOpener{static_cast<qsizetype>(m_pieces.size()), static_cast<qsizetype>(m_delimiters.size())});
                addPiece(i, 1);
                plainFrom = ++i;
            } else if (c == QLatin1Char(']') && !m_linkOpeners.empty()) {
                const qsizetype close = at(i + 1) == QLatin1Char('(') ? closeParen(i + 2) : -1;
                if (close < 0) {
                    // Not a link: its "[" stays text.
                    m_linkOpeners.pop_back();
                    ++i;
                    continue;
                }
                // "[text](destination)": the text keeps the surrounding style; the destination is dropped.
                endPlain();
                const LinkOpener opener = m_linkOpeners.back();
                m_pieces[opener.piece].length = 0;
                pairEmphasis(opener.delimiters);
                // No link inside a link: the brackets still open stay text.
                m_linkOpeners.clear();
                i = close + 1;
                plainFrom = i;
            } else if (c == QLatin1Char('<')) {
                // "<scheme:address>" shows the address; it holds no blank and no other angle bracket.
                qsizetype j = i + 1;
                bool hasColon = false;
                while (j < size && m_text.at(j) != QLatin1Char('>') && m_text.at(j) != QLatin1Char('<')
                       && !m_text.at(j).isSpace()) {
                    hasColon = hasColon || m_text.at(j) == QLatin1Char(':');
                    ++j;
                }
                if (j < size && m_text.at(j) == QLatin1Char('>') && hasColon) {
                    endPlain();
                    addPiece(i + 1, j - i - 1);
                    i = j + 1;
                    plainFrom = i;
                } else {
                    ++i;
                }
            } else {
                ++i;
            }
        }
        endPlain();
    }

    // Pairs the delimiters from `first` on, each closer with the nearest opener of its kind; the
    // delimiters between a pair can no longer pair. Unpaired ones stay text and all are done with.
    void pairEmphasis(qsizetype first)
    {
        std::array<std::vector<qsizetype>, kindCount> openers;
        for (qsizetype k = first; k < static_cast<qsizetype>(m_delimiters.size()); ++k) {
            const Delimiter &delimiter = m_delimiters[k];
            std::vector<qsizetype> &sameKind = openers[delimiter.kind];
            if (delimiter.canClose && !sameKind.empty()) {
                const qsizetype opener = m_delimiters[sameKind.back()].piece;
                sameKind.pop_back();
                for (std::vector<qsizetype> &stack : openers) {
                    while (!stack.empty() && m_delimiters[stack.back()].piece > opener)
                        stack.pop_back();
                }
                applyStyle(opener, delimiter.piece, kindStyle(delimiter.kind));
            } else if (delimiter.canOpen) {
                sameKind.push_back(k);
            }
        }
        m_delimiters.resize(first);
    }

    // The pieces strictly between the two delimiter pieces take the style; the delimiters vanish.
    void applyStyle(qsizetype opener, qsizetype closer, const StyleCounts &style)
    {
        m_pieces[opener].length = 0;
        m_pieces[closer].length = 0;
        if (m_styleChanges.size() < m_pieces.size() + 1)
            m_styleChanges.resize(m_pieces.size() + 1);
        for (int s = 0; s < StyleCount; ++s) {
            m_styleChanges[opener + 1][s] += style[s];
            m_styleChanges[closer][s] -= style[s];
        }
    }

    AttributedString styledText() const
    {
        AttributedString result;
        StyleCounts active{};
        for (qsizetype k = 0; k < static_cast<qsizetype>(m_pieces.size()); ++k) {
            if (k < static_cast<qsizetype>(m_styleChanges.size())) {
                for (int s = 0; s < StyleCount; ++s)
                    active[s] += m_styleChanges[k][s];
            }
            const Piece &piece = m_pieces[k];
            if (piece.length == 0)
                continue;
            AttributedString::Run run;
            run.text = m_text.mid(piece.from, piece.length);
            run.strong = active[Strong] > 0;
            run.emphasis = active[Emphasis] > 0;
            run.strikethrough = active[Strikethrough] > 0;
            run.code = piece.code;
            result.append(run);
        }
        return result;
    }

    struct BacktickRuns {
        std::vector<qsizetype> positions;
        size_t next = 0;
    };

    const QString &m_text;
    qsizetype m_closeParen;
    QHash<qsizetype, BacktickRuns> m_backtickRuns;
    std::vector<Piece> m_pieces;
    std::vector<Delimiter> m_delimiters;
    std::vector<LinkOpener> m_linkOpeners;
    std::vector<StyleCounts> m_styleChanges;
};

} // namespace

AttributedString markdownAttributedString(const QString &text)
{
    if (!isValidUtf16(text))
        return {};
    return InlineParser(text).parse();
}

} // namespace quillbox
