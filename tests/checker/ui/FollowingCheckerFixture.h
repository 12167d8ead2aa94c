#pragma once

#include "checker/model/CheckerEngineFixture.h"

#include "Quillbox/checker/model/CheckerDesktop.h"
#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"

#include <memory>

namespace quillbox::test {

// The engine following the desktop's focused field with the standard gateway and desktop, and the
// overlay drawing what it publishes, over the embedded cloud's stores. A case deletes both before
// what they use goes.
class FollowingCheckerFixture : public CheckerEngineFixture
{
protected:
    // Once the stores have settled; call it under ASSERT_NO_FATAL_FAILURE.
    void startChecker()
    {
        ASSERT_TRUE(awaitSettledStores());
        engine = std::make_unique<Mac_CheckerEngine>(services(CheckerDesktop::standard(), CheckerGateway::standard()));
        controller = std::make_unique<Mac_OverlayController>(OverlayDesktop::standard(),
                                                             Mac_OverlayController::Stores{*words, dismissals});
        controller->follow(*engine);
        engine->wire();
        ASSERT_TRUE(engine->isRunning());
    }

    std::unique_ptr<Mac_CheckerEngine> engine;
    std::unique_ptr<Mac_OverlayController> controller;
};

} // namespace quillbox::test
