/*
 * Checks how a byte stream that arrives in arbitrary pieces is cut into lines. A helper feeds the
 * pieces of a case to one splitter, gathers the lines handed to its callback and then adds what
 * the finishing call still holds. The tests compare that list with the expected lines and check
 * that a callback can end a feed early.
 */
#include "Quillbox/platform/network/LineSplitter.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

QList<QByteArray> split(const QList<QByteArray> &pieces)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    for (const QByteArray &piece : pieces) {
        splitter.feed(piece, [&lines](QByteArrayView line) {
            // Copies the bytes, so the list does not depend on how long the view stays valid.
            lines.append(line.toByteArray());
            return true;
        });
    }
    // With "a\nb" the "b" can only come from here; after a closing break nothing may be left, or
    // an extra empty line would fail the case.
    if (const auto last = splitter.finish())
        lines.append(*last);
    return lines;
}

} // namespace

TEST(LineSplitter, SplitsAtEveryKindOfBreakAcrossPieces)
{
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        QList<QByteArray> lines;
    };
    const QByteArray euro = "\xe2\x82\xac";
    const Case cases[] = {
        {"line feeds", {"a\nb\n"}, {"a", "b"}},
        {"carriage returns", {"a\rb\r"}, {"a", "b"}},
        {"CRLF pairs", {"a\r\nb\r\n"}, {"a", "b"}},
        {"CR at the end of one piece, LF at the start of the next", {"a\r", "\nb\n"}, {"a", "b"}},
        {"CR at the end of one piece, a line at the start of the next", {"a\r", "b\n"}, {"a", "b"}},
        {"CR CR LF gives an empty line", {"a\r\r\nb"}, {"a", "", "b"}},
        {"blank lines are kept", {"a\n\n\nb\n"}, {"a", "", "", "b"}},
        {"a line cut between pieces", {"da", "ta: x", "y\n"}, {"data: xy"}},
        {"UTF-8 cut inside a character", {"x" + euro.left(1), euro.mid(1, 1), euro.mid(2) + "\n"}, {"x" + euro}},
        {"the last line without a break", {"a\nb"}, {"a", "b"}},
        {"empty pieces change nothing", {"", "a", "", "\r", "", "\n"}, {"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.pieces), c.lines);
    }
}

TEST(LineSplitter, StopsWhenTheHandlerSaysSo)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    const bool finished = splitter.feed("one\ntwo\nthree\n", [&lines](QByteArrayView line) {
        lines.append(line.toByteArray());
        // False on "two" has to stop the feed inside the piece, so "three" never reaches the list.
        return line != "two";
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(lines, (QList<QByteArray>{"one", "two"}));
}
