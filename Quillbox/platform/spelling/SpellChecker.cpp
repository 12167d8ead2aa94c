#include "Quillbox/platform/spelling/SpellChecker.h"

#include "Quillbox/platform/language/WordIterator.h"
#include "Quillbox/platform/loader/SharedLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

// For the C interface's declarations only: the library is opened on the first check.
#include <hunspell/hunspell.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace quillbox {

namespace {

QStringList dictionaryFolders()
{
    QStringList folders = qEnvironmentVariable("DICPATH").split(u':', Qt::SkipEmptyParts);
    folders.append(QStringLiteral("/usr/share/hunspell"));
    return folders;
}

// Identifier to the dictionary's path without its extension; the first folder wins.
QHash<QString, QString> installedDictionaries()
{
    QHash<QString, QString> found;
    for (const QString &folder : dictionaryFolders()) {
        const QDir directory(folder);
        for (const QFileInfo &file : directory.entryInfoList({QStringLiteral("*.dic")}, QDir::Files)) {
            const QString base = file.completeBaseName();
            const QString path = directory.filePath(base);
            if (!found.contains(base) && QFileInfo::exists(path + QStringLiteral(".aff")))
                found.insert(base, path);
        }
    }
    return found;
}

// The entry points of Hunspell's C interface, from the library opened on the first check.
struct HunspellLibrary {
    decltype(&Hunspell_create) create = nullptr;
    decltype(&Hunspell_destroy) destroy = nullptr;
    decltype(&Hunspell_get_dic_encoding) encoding = nullptr;
    decltype(&Hunspell_spell) spell = nullptr;
    decltype(&Hunspell_suggest) suggest = nullptr;
    decltype(&Hunspell_free_list) freeList = nullptr;

    // Loaded on the first call; nullptr when the library or an entry point is missing (logged once).
    static const HunspellLibrary *shared()
    {
        return SharedLibrary::entryPoints<HunspellLibrary>(
            "libhunspell-1.7.so.0", "Spell checking", [](SharedLibrary &library, HunspellLibrary &api) {
                library.resolve(api.create, "Hunspell_create");
                library.resolve(api.destroy, "Hunspell_destroy");
                library.resolve(api.encoding, "Hunspell_get_dic_encoding");
                library.resolve(api.spell, "Hunspell_spell");
                library.resolve(api.suggest, "Hunspell_suggest");
                library.resolve(api.freeList, "Hunspell_free_list");
            });
    }
};

// A dictionary with the encoding of its words; Hunspell takes and gives bytes in that encoding.
class Dictionary
{
public:
    Dictionary(const HunspellLibrary &hunspell, const QString &path)
        : m_api(hunspell)
        , m_hunspell(hunspell.create((path + QStringLiteral(".aff")).toLocal8Bit().constData(),
                                     (path + QStringLiteral(".dic")).toLocal8Bit().constData()))
    {
        const char *named = m_api.encoding(m_hunspell);
        const std::string encoding = named ? named : "";
        m_utf8 = encoding.empty() || QByteArray::fromStdString(encoding).toUpper() == "UTF-8";
        if (!m_utf8) {
            UErrorCode status = U_ZERO_ERROR;
            m_converter = ucnv_open(encoding.c_str(), &status);
            if (U_FAILURE(status))
                m_converter = nullptr;
        }
    }
    ~Dictionary()
    {
        if (m_converter)
            ucnv_close(m_converter);
        m_api.destroy(m_hunspell);
    }
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    bool spell(QStringView word)
    {
        const std::optional<std::string> bytes = encode(word);
        // A word the dictionary's encoding cannot hold is not one of its words.
        return bytes && m_api.spell(m_hunspell, bytes->c_str()) != 0;
    }

    QStringList suggest(QStringView word)
    {
        // Hunspell takes 25 to 70 ms per word for its guesses, and a field is scanned again on
        // every keystroke: the guesses of words seen before are kept. They depend on the word
        // alone, since nothing is ever learnt.
        const QString key = word.toString();
        if (const auto found = m_guesses.constFind(key); found != m_guesses.constEnd())
            return *found;
        QStringList result;
        const std::optional<std::string> bytes = encode(word);
        if (!bytes)
            return result;
        char **suggestions = nullptr;
        const int count = m_api.suggest(m_hunspell, &suggestions, bytes->c_str());
        for (int i = 0; i < count; ++i)
            result.append(decode(suggestions[i]));
        if (suggestions)
            m_api.freeList(m_hunspell, &suggestions, count);
        if (m_guesses.size() >= maximumKeptGuesses)
            m_guesses.clear();
        m_guesses.insert(key, result);
        return result;
    }

private:
    std::optional<std::string> encode(QStringView word)
    {
        if (m_utf8)
            return word.toUtf8().toStdString();
        if (!m_converter)
            return std::nullopt;
        std::string bytes(static_cast<size_t>(word.size()) * 4 + 4, '\0');
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setFromUCallBack(m_converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        const int32_t length = ucnv_fromUChars(m_converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                                               reinterpret_cast<const UChar *>(word.utf16()),
                                               static_cast<int32_t>(word.size()), &status);
        if (U_FAILURE(status))
            return std::nullopt;
        bytes.resize(static_cast<size_t>(length));
        return bytes;
    }

    QString decode(const std::string &bytes)
    {
        if (m_utf8 || !m_converter)
            return QString::fromStdString(bytes);
        QString text(static_cast<qsizetype>(bytes.size()) * 2 + 2, Qt::Uninitialized);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length
            = ucnv_toUChars(m_converter, reinterpret_cast<UChar *>(text.data()), static_cast<int32_t>(text.size()),
                            bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status))
            return QString();
        text.truncate(length);
        return text;
    }

    static constexpr qsizetype maximumKeptGuesses = 2000;

    const HunspellLibrary &m_api;
    Hunhandle *m_hunspell;
    QHash<QString, QStringList> m_guesses;
    bool m_utf8 = true;
    UConverter *m_converter = nullptr;
};

// This thread's dictionary of a language; nullptr when none is installed.
Dictionary *dictionaryFor(const QString &language)
{
    thread_local QHash<QString, std::shared_ptr<Dictionary>> loaded;
    const auto found = loaded.constFind(language);
    if (found != loaded.constEnd())
        return found->get();
    const QString path = installedDictionaries().value(language);
    if (path.isEmpty())
        return nullptr;
    const HunspellLibrary *hunspell = HunspellLibrary::shared();
    if (!hunspell)
        return nullptr;
    auto dictionary = std::make_shared<Dictionary>(*hunspell, path);
    loaded.insert(language, dictionary);
    return dictionary.get();
}

} // namespace

QStringList SpellChecker::availableLanguages()
{
    // Sorted by language, its usual form first, then by identifier.
    QList<std::pair<std::tuple<QString, bool, QString>, QString>> keyed;
    for (const QString &identifier : installedDictionaries().keys()) {
        const QString language = identifier.section(u'_', 0, 0);
        // QLocale fills in a language's likely region: "en" is en_US, "de" de_DE.
        const bool usual = identifier == language || QLocale(language).name() == identifier;
        keyed.append({{language, !usual, identifier}, identifier});
    }
    std::sort(keyed.begin(), keyed.end());
    QStringList languages;
    for (const auto &entry : keyed)
        languages.append(entry.second);
    return languages;
}

std::optional<TextRange> SpellChecker::checkSpelling(const QString &text, qsizetype from, const QString &language)
{
    Dictionary *dictionary = dictionaryFor(language);
    if (!dictionary)
        return std::nullopt;
    WordIterator words(text);
    for (std::optional<TextRange> word = words.nextWord(from); word; word = words.nextWord(word->end())) {
        if (!dictionary->spell(QStringView(text).mid(word->location, word->length)))
            return word;
    }
    return std::nullopt;
}

QStringList SpellChecker::guesses(const QString &text, TextRange range, const QString &language)
{
    Dictionary *dictionary = dictionaryFor(language);
    if (!dictionary || range.location < 0 || range.end() > text.size() || range.length <= 0)
        return {};
    return dictionary->suggest(QStringView(text).mid(range.location, range.length));
}

} // namespace quillbox
