/*
 * Gives the abstract engine its constructor and its out-of-line destructor.
 */
#include "Quillbox/platform/speech/SpeechEngine.h"

namespace quillbox {

SpeechEngine::SpeechEngine(QObject *parent)
    : QObject(parent)
{
}

SpeechEngine::~SpeechEngine() = default;

} // namespace quillbox
