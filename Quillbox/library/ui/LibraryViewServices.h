#pragma once

#include "Quillbox/platform/speech/SpeechSynthesizer.h"

#include <memory>

namespace quillbox {

class StoreContext;
class WordCloudSyncStatus;
class WordController;

// What the library view works with; an empty field takes the program's shared one.
struct LibraryViewServices {
    StoreContext *context = nullptr;
    WordController *wordController = nullptr;
    WordCloudSyncStatus *syncStatus = nullptr;
    std::unique_ptr<SpeechSynthesizer> speechSynthesizer;
};

} // namespace quillbox
