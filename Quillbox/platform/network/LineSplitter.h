#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace quillbox {

// Splits a body that arrives in pieces into lines at LF, CR and CRLF, without the breaks. A CR at
// the end of one piece and the LF at the start of the next make one break, and a line (or a UTF-8
// sequence) cut between pieces is joined before it is handed out: lines are split on bytes, and a
// break byte is never part of a multi-byte sequence.
class LineSplitter
{
public:
    // Calls onLine(QByteArrayView) for every complete line, in order; the view is valid during the
    // call only. onLine returns false to stop: the rest of the piece is then dropped. Gives false
    // when stopped.
    template<typename OnLine>
    bool feed(QByteArrayView bytes, OnLine &&onLine)
    {
        const qsizetype size = bytes.size();
        qsizetype start = 0;
        if (m_skipLineFeed && size > 0) {
            m_skipLineFeed = false;
            if (bytes[0] == '\n')
                start = 1;
        }
        for (qsizetype index = start; index < size; ++index) {
            const char byte = bytes[index];
            if (byte != '\n' && byte != '\r')
                continue;
            const QByteArrayView piece = bytes.sliced(start, index - start);
            bool goOn;
            if (m_pending.isEmpty()) {
                goOn = onLine(piece);
            } else {
                m_pending += piece;
                goOn = onLine(QByteArrayView(m_pending));
                m_pending.resize(0);
            }
            if (byte == '\r') {
                if (index + 1 == size)
                    m_skipLineFeed = true;
                else if (bytes[index + 1] == '\n')
                    ++index;
            }
            start = index + 1;
            if (!goOn)
                return false;
        }
        m_pending += bytes.sliced(start);
        return true;
    }

    // The last line when the body ended without a break after it; nothing when no line is pending.
    std::optional<QByteArray> finish()
    {
        m_skipLineFeed = false;
        if (m_pending.isEmpty())
            return std::nullopt;
        QByteArray last = m_pending;
        m_pending.clear();
        return last;
    }

private:
    QByteArray m_pending;
    bool m_skipLineFeed = false;
};

} // namespace quillbox
