#pragma once

#include <QString>
#include <QStringView>

namespace quillbox {

// Tells that the user has just finished a word, so that its check comes sooner: a word counts as
// finished once a terminator follows it.
class WordCompletion
{
public:
    // The characters after which a word counts as finished: closing punctuation and quotes of
    // Western and CJK text, and every space and line break.
    static bool isWordTerminator(char32_t character);
    // How many words of the text a terminator has already closed.
    static int completedWordCount(QStringView text);
    // Whether after has more completed words than before; reads only around where they differ.
    static bool closesAWord(const QString &before, const QString &after);
};

} // namespace quillbox
