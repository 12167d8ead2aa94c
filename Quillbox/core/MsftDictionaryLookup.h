#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/core/MsftAlternative.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>

namespace quillbox {

class SecretsService;

// The dictionary-lookup operation of the text API, version 3.0: the dictionary's translations of a
// short text, each with its part of speech and back-translations. Never throws to its caller:
// every failure ends in an empty list.
class MsftDictionaryLookup
{
public:
    struct Result {
        QList<MsftAlternative> alternatives;
        // Transport, encoding and decoding failures, and an address that cannot be built; empty
        // for a successful answer and for the quiet outcomes (no service key, a status outside 2xx).
        std::exception_ptr error;
        // True only for a successful answer (its list may be empty): every other outcome, quiet or
        // not, says nothing about the text's alternatives.
        bool answered = false;
    };

    static constexpr auto keyName = "MSFT_API_KEY";
    static constexpr auto lookupPath = "/dictionary/lookup";
    static constexpr auto apiVersion = "3.0";
    static constexpr auto subscriptionRegion = "eastus";
    static constexpr std::chrono::seconds requestTimeout{60};
    // A lookup's answer is a few kilobytes of alternatives.
    static constexpr std::chrono::seconds requestDeadline{60};
    static constexpr qint64 maximumAnswerSize = 1024 * 1024;

    // apiHost: scheme and host of the service, no trailing slash.
    MsftDictionaryLookup(QString apiHost, SecretsService &secrets);
    MsftDictionaryLookup(const MsftDictionaryLookup &) = delete;
    MsftDictionaryLookup &operator=(const MsftDictionaryLookup &) = delete;

    // Over the deployment's dictionary host (or a loopback "dictionaryBaseAddress") as the
    // information keys name it at each lookup, and SecretsService::shared().
    static MsftDictionaryLookup &shared();
    static QString deploymentApiHost();

    QString apiHost() const;

    // The "from" language is the source code when given, else the user's locale language, else "en".
    // Without a service key no request is sent.
    QCoro::Task<Result> lookup(QString text, QString targetCode, std::optional<QString> sourceCode);

    // API_HOST + "/dictionary/lookup?to=..&from=..&api-version=3.0"; none when the host does not
    // make a valid address.
    std::optional<QUrl> makeLookupURL(const QString &targetCode, const QString &sourceCode) const;

    // The language code of the default locale, or "en" when it names no language.
    static QString localeLanguageCode();

private:
    explicit MsftDictionaryLookup(SecretsService &secrets);

    Logger m_logger;
    // None: the deployment's.
    std::optional<QString> m_apiHost;
    SecretsService &m_secrets;
};

} // namespace quillbox
