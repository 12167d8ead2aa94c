/*
 * Builds a request for each stream and hands it to a producer coroutine, which fetches the gateway
 * credentials, opens the streamed endpoint and turns the deltas into cumulative updates. Both
 * producers check for cancellation after the credentials, at each delta and after the last one.
 * The translation producer also rejects a blank answer, while the analysis producer starts by
 * testing both texts for eligibility. A translation stream keeps a pointer to the installation
 * identity, which must outlive it.
 */
#include "Quillbox/core/TranslationWorkflowService.h"

#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/AIGatewaySSEStream.h"
#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/core/AnalysisParser.h"
#include "Quillbox/core/InstallationIdentity.h"
#include "Quillbox/core/Language.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/CancellationLink.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace quillbox {

namespace {

using TranslationUpdates = AsyncStream<TranslationWorkflowService::TranslationStreamUpdate>;
using AnalysisUpdates = AsyncStream<TranslationWorkflowService::AnalysisStreamUpdate>;

// What a translation stream asks for: the body, whose installation identifier is read once the
// credentials are in, and the source code its updates carry.
struct TranslationJob {
    TranslateRequest body;
    std::optional<QString> sourceLanguageCode;
};

QCoro::Task<> produceTranslation(TranslationUpdates::Continuation continuation, CancellationToken token,
                                 InstallationIdentity *identity, AIGatewayTranslationClient client, TranslationJob job)
{
    const QString idToken = co_await fetchGatewayCredentials();
    // The consumer may have gone during the wait; checking here keeps a cancelled stream from
    // opening a request.
    token.throwIfCancelled();
    job.body.installationId = identity->installationId();
    AIGatewaySSEStream::DeltaStream deltas
        = AIGatewaySSEStream::start([client, body = job.body, idToken]() { return client.makeRequest(body, idToken); });
    // A cancellation of the producer stops its iteration of the deltas, whose end cancels the reader.
    const CancellationLink link(token, [&deltas] { deltas.cancel(); });
    QString accumulated;
    while (const std::optional<QString> delta = co_await deltas.next()) {
        token.throwIfCancelled();
        // Deltas "Hel" and "lo" yield "Hel" and then "Hello". Each update contains the one before
        // it, so dropping an unread one loses no text.
        continuation.discardUnread();
        accumulated += *delta;
        continuation.yield({accumulated, job.sourceLanguageCode});
    }
    // A cancellation can end the loop by ending the deltas, and without this check a cut-off text
    // would pass for a finished one.
    token.throwIfCancelled();
    // Blank updates may already have been yielded by now, so a consumer can see white space before
    // the error arrives.
    if (trimmedWhiteSpaceAndLineBreaks(accumulated).isEmpty())
        throw AIGatewayError::invalidResponse();
}

QCoro::Task<> produceAnalysis(AnalysisUpdates::Continuation continuation, CancellationToken token,
                              AIGatewayWordAnalysisClient client, WordAnalysisRequest body)
{
    // Tested before anything else, so that an ineligible text costs neither a credentials fetch
    // nor a request.
    if (!isEligibleForWordAnalysis(body.word) || !isEligibleForWordAnalysis(body.translation))
        co_return;
    const QString idToken = co_await fetchGatewayCredentials();
    token.throwIfCancelled();
    AIGatewaySSEStream::DeltaStream deltas
        = AIGatewaySSEStream::start([client, body, idToken]() { return client.makeRequest(body, idToken); });
    const CancellationLink link(token, [&deltas] { deltas.cancel(); });
    QString rawText;
    while (const std::optional<QString> delta = co_await deltas.next()) {
        token.throwIfCancelled();
        continuation.discardUnread();
        rawText += *delta;
        // Parsing starts over from the whole text, so a section split between two deltas comes
        // together once the second is in.
        continuation.yield({parseAnalysisSections(rawText), rawText});
    }
    // There is no test for a blank answer as in produceTranslation: a stream without deltas ends
    // normally with no update.
    token.throwIfCancelled();
}

} // namespace

TranslationWorkflowService::TranslationWorkflowService(InstallationIdentity &identity)
    : m_identity(identity)
{
}

TranslationWorkflowService &TranslationWorkflowService::shared()
{
    static TranslationWorkflowService service(InstallationIdentity::shared());
    return service;
}

AsyncStream<TranslationWorkflowService::TranslationStreamUpdate>
TranslationWorkflowService::translationStream(const QString &text, const std::optional<QString> &sourceLanguageCode,
                                              const QString &targetLanguageName, const QString &tone)
{
    const TranslationJob job{
        .body = {.text = text,
                 .fromLanguage = Language(sourceLanguageCode).localizedName().value_or(QStringLiteral("Unknown")),
                 .toLanguage = targetLanguageName,
                 .translationStyle = tone,
                 .installationId = QString()},
        .sourceLanguageCode = sourceLanguageCode,
    };
    // The closure holds copies of the job and the client, so the caller's text references need not
    // last until the producer runs.
    return TranslationUpdates::produce(
        [job, identity = &m_identity, client = m_gatewayClient](TranslationUpdates::Continuation continuation,
                                                                CancellationToken token) {
            return produceTranslation(std::move(continuation), std::move(token), identity, client, job);
        },
        TranslationUpdates::Buffering::LatestValue);
}

AsyncStream<TranslationWorkflowService::AnalysisStreamUpdate>
TranslationWorkflowService::analysisStream(const QString &word, const QString &translation,
                                           const QString &sourceLanguageName, const QString &targetLanguageName)
{
    // The installation identifier is read here, when the stream is asked for, whereas a
    // translation stream reads it after the credentials arrive.
    const WordAnalysisRequest body{.word = word,
                                   .translation = translation,
                                   .sourceLanguage = sourceLanguageName,
                                   .targetLanguage = targetLanguageName,
                                   .appLanguage = appLanguage(),
                                   .installationId = m_identity.installationId()};
    return AnalysisUpdates::produce(
        [body, client = m_wordAnalysisClient](AnalysisUpdates::Continuation continuation, CancellationToken token) {
            return produceAnalysis(std::move(continuation), std::move(token), client, body);
        },
        AnalysisUpdates::Buffering::LatestValue);
}

QString TranslationWorkflowService::appLanguage()
{
    const QLocale locale = QLocale::system();
    // The C locale stands for no user language, so it is answered before the list is consulted.
    if (locale.language() == QLocale::C)
        return QStringLiteral("en");
    const QStringList preferred = locale.uiLanguages();
    if (!preferred.isEmpty() && !preferred.first().isEmpty())
        return preferred.first();
    // Reached when the list is empty or starts with an empty name; the result is a bare language
    // code such as "de", without a territory.
    if (locale.language() != QLocale::AnyLanguage)
        return QLocale::languageToCode(locale.language());
    return QStringLiteral("en");
}

bool isEligibleForWordAnalysis(const QString &text)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(text);
    if (trimmed.isEmpty())
        return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    // The finder starts at position 0, so each boundary it reports closes one character. Exactly
    // 200 pass, and the walk stops at the 201st instead of going through a long text.
    while (graphemes.toNextBoundary() != -1) {
        if (++characters > 200)
            return false;
    }
    int words = 0;
    bool inWord = false;
    // A word starts at each step from white space to anything else, so a run of spaces separates
    // only once. Line breaks do not separate: "a b" is two words, but the same letters around a
    // line feed are one.
    for (const char32_t character : trimmed.toUcs4()) {
        if (isWhiteSpace(character)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            if (++words > 25)
                return false;
        }
    }
    return true;
}

} // namespace quillbox
