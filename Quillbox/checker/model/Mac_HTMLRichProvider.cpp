/*
 * Puts a replacement on the pasteboard as plain text and as HTML that keeps the markup of what was
 * copied there. writeReplacement first strips and decodes that HTML to make sure that it shows
 * just the copied text, then lets replaceInHTML edit the undecoded source. Every check comes
 * before the write, so a false result leaves the pasteboard as it was.
 */
#include "Quillbox/checker/model/Mac_HTMLRichProvider.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace quillbox {

namespace {

const QString htmlType = QStringLiteral("text/html");
const QString plainType = QStringLiteral("text/plain");

// Splitting by user-perceived character keeps a match from ending inside one: a needle "e" does
// not match an "e" followed by a combining accent.
QStringList graphemes(const QString &text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

} // namespace

// The application id plays no part; whether the HTML can be edited is decided in writeReplacement.
bool Mac_HTMLRichProvider::handles(const std::optional<QString> &) const
{
    return true;
}

bool Mac_HTMLRichProvider::writeReplacement(const QString &replacement, const QString &copiedText,
                                            Pasteboard &pasteboard) const
{
    const QString needle = trimmedWhiteSpaceAndLineBreaks(copiedText);
    if (needle.isEmpty())
        return false;
    const std::optional<QByteArray> bytes = pasteboard.data(htmlType);
    if (!bytes || bytes->isEmpty())
        return false;
    const QString html = QString::fromUtf8(*bytes);

    static const QRegularExpression comment(QStringLiteral("<!--[\\s\\S]*?-->"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString reduced = html;
    // Comments go before tags because the tag pattern ends at the first ">", so a comment that
    // holds one would leave its rest behind as text.
    reduced.remove(comment);
    reduced.remove(tag);
    if (trimmedWhiteSpaceAndLineBreaks(decodeEntities(reduced)) != needle)
        return false;

    // The needle is decoded text but the search runs over the source, so text split by a tag or
    // written there with entities is not found and the result is false.
    const std::optional<QString> edited = replaceInHTML(html, {.needle = needle, .replacement = replacement});
    if (!edited)
        return false;
    PasteboardItem item;
    item.setData(plainType, replacement.toUtf8());
    item.setData(htmlType, edited->toUtf8());
    // A fix on its way into a field is no copy of the user's: clipboard managers are not to keep it.
    pasteboard.writeItems({item.markedSecret()});
    return true;
}

QString Mac_HTMLRichProvider::decodeEntities(const QString &text)
{
    QString decoded = text;
    decoded.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    decoded.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    decoded.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    decoded.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    decoded.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    decoded.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return decoded;
}

std::optional<QString> Mac_HTMLRichProvider::replaceInHTML(const QString &html, const Edit &edit)
{
    QString escaped = edit.replacement;
    // The ampersand goes first; after the others it would escape theirs again and turn "<" into
    // "&amp;lt;".
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    if (html.isEmpty())
        return std::nullopt;

    const QStringList characters = graphemes(html);
    const QStringList needleCharacters = graphemes(edit.needle);
    QString output;
    output.reserve(html.size() + escaped.size());
    bool insideTag = false;
    bool replaced = false;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString &character = characters.at(i);
        if (replaced) {
            output += character;
        } else if (character == u"<") {
            insideTag = true;
            output += character;
        } else if (character == u">" && insideTag) {
            insideTag = false;
            output += character;
        } else if (!insideTag && !needleCharacters.isEmpty() && i + needleCharacters.size() <= characters.size()
                   && std::equal(needleCharacters.begin(), needleCharacters.end(), characters.begin() + i)) {
            output += escaped;
            // The loop adds the last step: a needle of 4 characters found at 10 sets i to 13, and
            // copying goes on at 14.
            i += needleCharacters.size() - 1;
            replaced = true;
        } else {
            output += character;
        }
    }
    if (!replaced)
        return std::nullopt;
    return output;
}

} // namespace quillbox
