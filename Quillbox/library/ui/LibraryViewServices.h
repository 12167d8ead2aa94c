#pragma once

#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"

#include <memory>

class QWidget;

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
    Mac_LibraryDetailPane::Slots slots;
    // Put at the top of the content, 40 pt high; none leaves a plain bar with the title.
    QWidget *titleBar = nullptr;
};

} // namespace quillbox
