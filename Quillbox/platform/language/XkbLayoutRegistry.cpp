#include "Quillbox/platform/language/XkbLayoutRegistry.h"

#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>

#include <xkbcommon/xkbregistry.h>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(registryLog, "platform.language")

// Layout name, a tab and variant name, to its languages.
using LayoutLanguages = QHash<QString, QStringList>;

QString key(const QString &layout, const QString &variant)
{
    return layout + u'\t' + variant;
}

QString twoLetterCode(const QString &code)
{
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language == QLocale::AnyLanguage)
        return code;
    const QString shortCode = QLocale::languageToCode(language, QLocale::ISO639Part1);
    return shortCode.isEmpty() ? code : shortCode;
}

LayoutLanguages readRegistry(const QString &rules)
{
    LayoutLanguages languages;
    rxkb_context *context = rxkb_context_new(RXKB_CONTEXT_NO_FLAGS);
    if (!context)
        return languages;
    if (!rxkb_context_parse(context, rules.toUtf8().constData())) {
        qCDebug(registryLog) << "No keyboard layout registry for the rules" << rules;
        rxkb_context_unref(context);
        return languages;
    }
    for (rxkb_layout *layout = rxkb_layout_first(context); layout; layout = rxkb_layout_next(layout)) {
        QStringList codes;
        for (rxkb_iso639_code *code = rxkb_layout_get_iso639_first(layout); code; code = rxkb_iso639_code_next(code))
            codes.append(twoLetterCode(QString::fromUtf8(rxkb_iso639_code_get_code(code))));
        const char *variant = rxkb_layout_get_variant(layout);
        languages.insert(
            key(QString::fromUtf8(rxkb_layout_get_name(layout)), QString::fromUtf8(variant ? variant : "")), codes);
    }
    rxkb_context_unref(context);
    return languages;
}

} // namespace

QStringList XkbLayoutRegistry::languages(const QString &rules, const QString &layout, const QString &variant)
{
    // The registry is a data file of the system that does not change while we run; parsing it
    // takes several milliseconds, so each rules file is read once.
    static QMutex mutex;
    static QHash<QString, LayoutLanguages> registries;
    QMutexLocker locker(&mutex);
    auto found = registries.find(rules);
    if (found == registries.end())
        found = registries.insert(rules, readRegistry(rules));
    const QStringList own = found->value(key(layout, variant));
    if (!own.isEmpty() || variant.isEmpty())
        return own;
    return found->value(key(layout, QString()));
}

} // namespace quillbox
