#pragma once

#include "Quillbox/design/Appearance.h"
#include "Quillbox/library/ui/Mac_LibraryView.h"
#include "library/model/LibraryStoreFixture.h"
#include "support/ManualClock.h"

#include <QApplication>
#include <QTranslator>

namespace quillbox::test {

// The library window over the real local store and the embedded cloud, with a clock fixed a day
// after the stored words were made.
class LibraryViewFixture : public LibraryStoreFixture
{
protected:
    LibraryViewFixture()
    {
        // The English plural forms, as the program loads them.
        EXPECT_TRUE(english.load(QStringLiteral("quillbox_en"), QStringLiteral(QUILLBOX_TRANSLATIONS)));
        QCoreApplication::installTranslator(&english);
    }
    ~LibraryViewFixture() override
    {
        QCoreApplication::removeTranslator(&english);
        Appearance::setForcedColorScheme(std::nullopt);
    }

    std::unique_ptr<Mac_LibraryView> makeView(QSize size = QSize(920, 560))
    {
        LibraryViewServices services;
        auto *engine = new FakeSpeechEngine;
        viewSpeech = engine;
        services.speechSynthesizer = std::make_unique<SpeechSynthesizer>(std::unique_ptr<SpeechEngine>(engine));
        auto view = std::make_unique<Mac_LibraryView>(std::move(services));
        view->resize(size);
        view->show();
        settle(*view);
        return view;
    }

    // Renders what is pending and lets layouts and deferred deletions run.
    static void settle(Mac_LibraryView &view)
    {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            view.renderNow();
        }
        QApplication::processEvents();
    }

    // Two saved words (one also in the history), a recent-only word and their tags.
    void addSampleLibrary()
    {
        addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 10, QStringLiteral("[\"Home\",\"Nouns\"]"));
        addRecent({QStringLiteral("house"), QStringLiteral("Haus")}, 12, QStringLiteral("[\"Travel\"]"));
        addSaved(
            {QStringLiteral("good morning"), QStringLiteral("buenos días"), QStringLiteral("en"), QStringLiteral("es")},
            8, QStringLiteral("[\"Greetings\"]"));
        addRecent({QStringLiteral("thank you very much for the lovely evening"),
                   QStringLiteral("vielen Dank für den schönen Abend")},
                  11);
    }

    ManualClock clock{QDateTime::fromSecsSinceEpoch(1'700'000'000 + 24 * 3600, Qt::UTC)};
    FakeSpeechEngine *viewSpeech = nullptr;
    QTranslator english;
};

} // namespace quillbox::test
