/*
 * Puts the test process into a signed-in state with the checker switched on: a loopback gateway
 * with canned answers for both grammar passes, then a session from a custom token, then the stored
 * setting. The gateway step is a helper of its own, so a test can use it without the rest.
 */
#include "checker/ui/SignedInCheckerProgram.h"

#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "support/LoopbackGateway.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>

namespace quillbox::test {

void answerWrldAsGrammarMistake(LoopbackGateway &gateway)
{
    gateway.installAsGateway();
    const QJsonObject error{{"type", "Grammar"},
                            {"message", "Check the word."},
                            {"original", "wrld"},
                            {"occurrence", 1},
                            {"suggestion", "world"}};
    gateway.on("/v3/grammar")
        .respond(
            200,
            QJsonDocument(QJsonObject{{"text", ""}, {"errors", QJsonArray{error}}}).toJson(QJsonDocument::Compact));
    gateway.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
}

void prepareSignedInCheckerProgram(LoopbackGateway &gateway)
{
    using namespace std::chrono_literals;
    answerWrldAsGrammarMistake(gateway);
    EmbeddedCloudAuth auth;
    const QString token = auth.issueCustomToken(QStringLiteral("writer"), 1h);
    // A failed assertion returns from this function only, so the switch below stays unset and the
    // caller runs on unless it checks for fatal failures.
    ASSERT_NO_THROW(QCoro::waitFor(auth.signInWithCustomToken(token)));
    UserDefaults::standard().setValue(QString::fromLatin1(Mac_CheckerSettingsStore::enabledKey), true);
}

} // namespace quillbox::test
