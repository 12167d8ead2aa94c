/*
 * Gives the insight tests a common fixture and the two ends of a gateway exchange: chunks to
 * stream to the client and a reader for the messages it sent. The fixture owns a fresh view model
 * for each test and fills in a source text before the test body runs, while the gateway service is
 * the shared one.
 */
#pragma once

#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "support/LoopbackGateway.h"
#include "support/SpinUntil.h"
#include "tests/core/GatewayTesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace quillbox::test {

inline const LoopbackGateway::Chunk sseDone("event: done\ndata: {}\n\n");

inline LoopbackGateway::Chunk sseDelta(const QString &delta)
{
    // The JSON writer escapes quotes and line breaks in the delta, and the compact form keeps the
    // data on one line; the blank line after it ends the event.
    return LoopbackGateway::Chunk(
        "event: chunk\ndata: " + QJsonDocument(QJsonObject{{"delta", delta}}).toJson(QJsonDocument::Compact) + "\n\n");
}

// The request body's "messages" as [role, content] pairs.
inline QList<QStringList> sentMessages(const LoopbackGateway::RecordedRequest &request)
{
    QList<QStringList> messages;
    const QJsonArray array = QJsonDocument::fromJson(request.body).object().value("messages").toArray();
    for (const QJsonValue &value : array)
        messages.append({value["role"].toString(), value["content"].toString()});
    return messages;
}

// The translator's view model over the test's private store, with the loopback fixture as gateway and
// a source text typed in.
class InsightTest : public GatewayTest
{
protected:
    InsightTest() { type(QStringLiteral("Schadenfreude"), QStringLiteral("de")); }

    void type(const QString &source, const std::optional<QString> &code)
    {
        // A copy is edited and put back whole, so the parts of the translated text not set here
        // keep their values.
        TranslatedText edited = viewModel->translatedText();
        edited.source.setText(source);
        edited.source.setLanguageCode(code);
        viewModel->setTranslatedText(edited);
    }

    // value() returns a default message for an index out of range, so a test can poll for a bubble
    // that doesn't exist yet.
    Mac_HowWeUseMessage bubble(qsizetype index) const { return viewModel->howWeUseMessages().value(index); }

    std::unique_ptr<Mac_MainViewModel> viewModel = std::make_unique<Mac_MainViewModel>();
    AIGatewayService &service = AIGatewayService::shared();
};

} // namespace quillbox::test
