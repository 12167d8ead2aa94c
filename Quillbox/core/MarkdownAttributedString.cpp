#include "Quillbox/core/MarkdownAttributedString.h"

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

class InlineParser
{
public:
    explicit InlineParser(const QString &text)
        : m_text(text)
    {
    }

    AttributedString parse()
    {
        parseRange(0, m_text.size(), AttributedString::Run{});
        return m_result;
    }

private:
    QChar at(qsizetype i) const { return i >= 0 && i < m_text.size() ? m_text.at(i) : QChar(); }

    qsizetype runLength(qsizetype i, QChar c, qsizetype end) const
    {
        qsizetype n = 0;
        while (i + n < end && m_text.at(i + n) == c)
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

    qsizetype findCloser(qsizetype from, qsizetype end, QChar c, qsizetype length) const
    {
        for (qsizetype i = from; i < end; ++i) {
            const QChar current = m_text.at(i);
            if (current == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (current == QLatin1Char('`')) {
                const qsizetype ticks = runLength(i, current, end);
                const qsizetype close = findCodeClose(i + ticks, end, ticks);
                i = close >= 0 ? close + ticks - 1 : i + ticks - 1;
                continue;
            }
            if (current != c)
                continue;
            const qsizetype run = runLength(i, c, end);
            if (run == length && canClose(i, run, c))
                return i;
            i += run - 1;
        }
        return -1;
    }

    qsizetype findCodeClose(qsizetype from, qsizetype end, qsizetype ticks) const
    {
        for (qsizetype i = from; i < end; ++i) {
            if (m_text.at(i) != QLatin1Char('`'))
                continue;
            const qsizetype run = runLength(i, QLatin1Char('`'), end);
            if (run == ticks)
                return i;
            i += run - 1;
        }
        return -1;
    }

    void appendRun(const QString &text, const AttributedString::Run &style)
    {
        AttributedString::Run run = style;
        run.text = text;
        m_result.append(run);
    }

    void parseRange(qsizetype begin, qsizetype end, const AttributedString::Run &style)
    {
        QString literal;
        auto flush = [&]() {
            appendRun(literal, style);
            literal.clear();
        };
        qsizetype i = begin;
        while (i < end) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\') && i + 1 < end && isAsciiPunctuation(m_text.at(i + 1))) {
                literal += m_text.at(i + 1);
                i += 2;
                continue;
            }
            if (c == QLatin1Char('`')) {
                const qsizetype ticks = runLength(i, c, end);
                const qsizetype close = findCodeClose(i + ticks, end, ticks);
                if (close < 0) {
                    literal += m_text.mid(i, ticks);
                    i += ticks;
                    continue;
                }
                flush();
                AttributedString::Run code = style;
                code.code = true;
                appendRun(m_text.mid(i + ticks, close - i - ticks), code);
                i = close + ticks;
                continue;
            }
            if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')) {
                const qsizetype run = runLength(i, c, end);
                const bool tilde = c == QLatin1Char('~');
                const bool usable = tilde ? run == 2 : run <= 3;
                if (usable && canOpen(i, run, c)) {
                    const qsizetype close = findCloser(i + run, end, c, run);
                    if (close >= 0) {
                        flush();
                        AttributedString::Run inner = style;
                        if (tilde) {
                            inner.strikethrough = true;
                        } else {
                            inner.emphasis = inner.emphasis || run != 2;
                            inner.strong = inner.strong || run >= 2;
                        }
                        parseRange(i + run, close, inner);
                        i = close + run;
                        continue;
                    }
                }
                literal += m_text.mid(i, run);
                i += run;
                continue;
            }
            if (c == QLatin1Char('[')) {
                if (const qsizetype consumed = parseLink(i, end, style, flush); consumed > 0) {
                    i += consumed;
                    continue;
                }
            }
            if (c == QLatin1Char('<')) {
                const qsizetype close = m_text.indexOf(QLatin1Char('>'), i + 1);
                if (close > i && close < end) {
                    const QString inside = m_text.mid(i + 1, close - i - 1);
                    if (!inside.contains(QLatin1Char(' ')) && inside.contains(QLatin1Char(':'))) {
                        literal += inside;
                        i = close + 1;
                        continue;
                    }
                }
            }
            literal += c;
            ++i;
        }
        flush();
    }

    // "[text](destination)": the text is parsed with the surrounding style; the destination is dropped.
    template<typename Flush>
    qsizetype parseLink(qsizetype i, qsizetype end, const AttributedString::Run &style, Flush &flush)
    {
        qsizetype depth = 0;
        qsizetype closeBracket = -1;
        for (qsizetype j = i; j < end; ++j) {
            const QChar c = m_text.at(j);
            if (c == QLatin1Char('\\')) {
                ++j;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                closeBracket = j;
                break;
            }
        }
        if (closeBracket < 0 || at(closeBracket + 1) != QLatin1Char('('))
            return 0;
        const qsizetype closeParen = m_text.indexOf(QLatin1Char(')'), closeBracket + 2);
        if (closeParen < 0 || closeParen >= end)
            return 0;
        flush();
        parseRange(i + 1, closeBracket, style);
        return closeParen + 1 - i;
    }

    const QString &m_text;
    AttributedString m_result;
};

} // namespace

AttributedString markdownAttributedString(const QString &text)
{
    if (!isValidUtf16(text))
        return {};
    return InlineParser(text).parse();
}

} // namespace quillbox
