/*
 * Works out from the environment which languages the user wants, then matches them against the
 * translation files in a folder. Locale names are first cut down to language and territory, and
 * matching compares the language part alone. Nothing is cached, so a changed variable or folder
 * shows on the next call.
 */
#include "Quillbox/platform/language/SystemLanguages.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace quillbox {

namespace {

QString identifierOf(QString value)
{
    // de_DE.UTF-8@euro is de_DE.
    const qsizetype cut = value.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        value.truncate(cut);
    return value;
}

bool isPosixLocale(const QString &identifier)
{
    return identifier.isEmpty() || identifier == u"C" || identifier == u"POSIX";
}

QString languageOf(const QString &identifier)
{
    return identifier.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0).toLower();
}

} // namespace

QStringList SystemLanguages::preferredLanguages()
{
    QString locale;
    // The first non-empty variable decides, even when it names the C locale: LC_ALL=C with
    // LANG=de_DE yields an empty list.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(name);
        if (!locale.isEmpty())
            break;
    }
    locale = identifierOf(locale);
    // Must come before LANGUAGE is read, since the C locale switches that list off.
    if (isPosixLocale(locale))
        return {};
    QStringList languages;
    for (const QString &entry : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts)) {
        const QString identifier = identifierOf(entry);
        if (!isPosixLocale(identifier))
            languages.append(identifier);
    }
    return languages.isEmpty() ? QStringList{locale} : languages;
}

QString SystemLanguages::translationsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

QStringList SystemLanguages::preferredLocalizations(const QString &folder)
{
    QStringList available{QStringLiteral("en")};
    // The prefix "quillbox_" has 9 characters and ".qm" has 3: quillbox_pt_BR.qm, 17 long, gives
    // the 5 from position 9, "pt_BR", stored as "pt-BR".
    for (const QString &file : QDir(folder).entryList({QStringLiteral("quillbox_*.qm")}, QDir::Files))
        available.append(file.mid(9, file.size() - 12).replace(u'_', u'-'));
    QStringList ordered;
    for (const QString &preferred : preferredLanguages()) {
        const QString language = languageOf(preferred);
        for (const QString &localization : available) {
            // Preferring de_AT and then de_DE matches "de" twice, but it is listed once, at its
            // earlier place.
            if (languageOf(localization) == language && !ordered.contains(localization))
                ordered.append(localization);
        }
    }
    return ordered.isEmpty() ? QStringList{QStringLiteral("en")} : ordered;
}

} // namespace quillbox
