#include "Quillbox/platform/language/XkbLayoutRegistry.h"

#include "Quillbox/platform/loader/SharedLibrary.h"

#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>

// For the declarations only: the library is opened on the first look-up.
#include <xkbcommon/xkbregistry.h>

#include <memory>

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

// The entry points of the layout registry's library (it and the XML parser it reads with are
// loaded only by the checker's language detection).
struct RegistryLibrary {
    decltype(&rxkb_context_new) contextNew = nullptr;
    decltype(&rxkb_context_parse) parse = nullptr;
    decltype(&rxkb_context_unref) contextUnref = nullptr;
    decltype(&rxkb_layout_first) layoutFirst = nullptr;
    decltype(&rxkb_layout_next) layoutNext = nullptr;
    decltype(&rxkb_layout_get_name) layoutName = nullptr;
    decltype(&rxkb_layout_get_variant) layoutVariant = nullptr;
    decltype(&rxkb_layout_get_iso639_first) codeFirst = nullptr;
    decltype(&rxkb_iso639_code_next) codeNext = nullptr;
    decltype(&rxkb_iso639_code_get_code) code = nullptr;

    // Loaded on the first call; nullptr when the library or an entry point is missing (logged once).
    static const RegistryLibrary *shared()
    {
        return SharedLibrary::entryPoints<RegistryLibrary>(
            "libxkbregistry.so.0", "Keyboard layout languages", [](SharedLibrary &library, RegistryLibrary &api) {
                library.resolve(api.contextNew, "rxkb_context_new");
                library.resolve(api.parse, "rxkb_context_parse");
                library.resolve(api.contextUnref, "rxkb_context_unref");
                library.resolve(api.layoutFirst, "rxkb_layout_first");
                library.resolve(api.layoutNext, "rxkb_layout_next");
                library.resolve(api.layoutName, "rxkb_layout_get_name");
                library.resolve(api.layoutVariant, "rxkb_layout_get_variant");
                library.resolve(api.codeFirst, "rxkb_layout_get_iso639_first");
                library.resolve(api.codeNext, "rxkb_iso639_code_next");
                library.resolve(api.code, "rxkb_iso639_code_get_code");
            });
    }
};

LayoutLanguages readRegistry(const QString &rules)
{
    LayoutLanguages languages;
    const RegistryLibrary *xkb = RegistryLibrary::shared();
    if (!xkb)
        return languages;
    rxkb_context *context = xkb->contextNew(RXKB_CONTEXT_NO_FLAGS);
    if (!context)
        return languages;
    if (!xkb->parse(context, rules.toUtf8().constData())) {
        qCDebug(registryLog) << "No keyboard layout registry for the rules" << rules;
        xkb->contextUnref(context);
        return languages;
    }
    for (rxkb_layout *layout = xkb->layoutFirst(context); layout; layout = xkb->layoutNext(layout)) {
        QStringList codes;
        for (rxkb_iso639_code *code = xkb->codeFirst(layout); code; code = xkb->codeNext(code))
            codes.append(twoLetterCode(QString::fromUtf8(xkb->code(code))));
        const char *variant = xkb->layoutVariant(layout);
        languages.insert(key(QString::fromUtf8(xkb->layoutName(layout)), QString::fromUtf8(variant ? variant : "")),
                         codes);
    }
    xkb->contextUnref(context);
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
