#pragma once

#include "AnsweringGateway.h"
#include "FixtureProcess.h"
#include "SignedInAuth.h"

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"

#include <cstdio>

namespace quillbox::bench {

// The overlay over the desktop's fields, with the stores the program gives it.
inline Mac_OverlayController::Stores overlayStores()
{
    return {Mac_CheckerIgnoreWordsStore::shared(), Mac_CheckerSessionDismissStore::shared()};
}

// The engine following the desktop's focused field and the overlay drawing what it publishes, both
// as the program wires them, over a gateway that answers at once and a signed-in account.
class FollowingChecker
{
public:
    FollowingChecker(GrammarSpansResponse grammar, GrammarSpansResponse deep)
        : gateway(std::move(grammar), std::move(deep))
        , engine({CheckerDesktop::standard(), gateway, auth, Mac_CheckerSettingsStore::shared(),
                  Mac_CheckerCustomRulesStore::shared(), Mac_CheckerIgnoreWordsStore::shared(),
                  Mac_CheckerSessionDismissStore::shared(), Mac_CheckerOnboardingCoordinator::shared()})
        , overlay(OverlayDesktop::standard(), overlayStores())
    {
        overlay.follow(engine);
    }

    // Starts the engine and waits, for at most the timeout, until it runs; false, with a line on
    // stderr, when it does not.
    bool start(int timeoutMilliseconds = 120'000)
    {
        engine.wire();
        if (spinUntil([this] { return engine.isRunning(); }, timeoutMilliseconds))
            return true;
        std::fprintf(stderr, "the engine did not start: is accessibility enabled on the bus?\n");
        return false;
    }

    AnsweringGateway gateway;
    SignedInAuth auth;
    Mac_CheckerEngine engine;
    Mac_OverlayController overlay;
};

} // namespace quillbox::bench
