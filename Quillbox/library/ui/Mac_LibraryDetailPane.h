#pragma once

#include "Quillbox/insight/ui/Mac_AlternativesView.h"
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"
#include "Quillbox/library/model/LibraryData.h"
#include "Quillbox/library/ui/LibraryDetailTextBlock.h"
#include "Quillbox/library/ui/Mac_DismissableOverlay.h"
#include "Quillbox/library/ui/Mac_LibraryAddTagDropdown.h"
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillbox {

class LibraryActions;
class Mac_LibrarySyncFooter;
class Mac_LibraryViewModel;
class StyledButton;
class WordCloudSyncStatus;

// The third column: the selected entry in full (languages and age, the save toggle and delete,
// source and translation with Speak and Copy, the alternatives and the stored analysis, the tags
// with their editor) over the sync footer; "Select a translation" when nothing is selected.
class Mac_LibraryDetailPane : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryDetailPane)

public:
    Mac_LibraryDetailPane(Mac_LibraryViewModel &viewModel, LibraryActions &actions, WordCloudSyncStatus &syncStatus,
                          QWidget *parent = nullptr);
    ~Mac_LibraryDetailPane() override;

    void render(const std::optional<Mac_LibraryEntry> &selected, const LibraryData &data);

    // Reads the text aloud in the language's voice; an empty text says nothing.
    void speak(const QString &text, const QString &languageCode);
    void copyToPasteboard(const QString &text);
    // Shows the alternative in place of the translation with a short fade.
    void selectAlternative(const QString &alternative, const Mac_LibraryEntry &entry);
    // The Add tag chip: opens the dropdown with an empty query, or closes it.
    void toggleAddTagDropdown();

    QLabel *placeholder() const { return m_placeholder; }
    StyledButton *saveToggle() const { return m_saveToggle; }
    StyledButton *deleteButton() const { return m_deleteButton; }
    LibraryDetailTextBlock *sourceBlock() const { return m_sourceBlock; }
    LibraryDetailTextBlock *targetBlock() const { return m_targetBlock; }
    // The alternative chips and the word-analysis card of the saved values; none when there are none.
    Mac_AlternativesView *alternativesView() const { return m_alternatives; }
    Mac_UsageExamplesView *analysisCard() const { return m_analysisCard; }
    Mac_LibraryDetailTagsEditor *tagsEditor() const { return m_tagsEditor; }
    Mac_LibrarySyncFooter *syncFooter() const { return m_syncFooter; }
    Mac_LibraryAddTagDropdown *addTagDropdown() const { return m_addTagDropdown; }
    Mac_DismissableOverlay *addTagDropdownOverlay() const { return m_addTagDropdownOverlay; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Body {
        QString id;
        QString sourceWord;
        QString sourceCode;
        QString targetCode;
        QString displayedTarget;
        QList<QString> tags;
        QStringList alternatives;
        bool hasAnalysis = false;
        bool operator==(const Body &) const = default;
    };

    void rebuildBody(const Mac_LibraryEntry &entry, const Body &body);
    void renderHeader(const Mac_LibraryEntry &entry);
    void renderAddTagOverlay(const Mac_LibraryEntry &entry, const LibraryData &data);
    void placeAddTagDropdown();
    void closeAddTagOverlay();
    void fadeTargetBlock();

    Mac_LibraryViewModel &m_viewModel;
    LibraryActions &m_actions;
    QLabel *m_placeholder;
    QWidget *m_content;
    QLabel *m_pair;
    QLabel *m_age;
    StyledButton *m_saveToggle;
    StyledButton *m_deleteButton;
    QScrollArea *m_scroll;
    QVBoxLayout *m_bodyLayout = nullptr;
    Mac_LibrarySyncFooter *m_syncFooter;
    std::optional<Body> m_shownBody;
    std::optional<Mac_LibraryEntry> m_entry;
    QPointer<LibraryDetailTextBlock> m_sourceBlock;
    QPointer<LibraryDetailTextBlock> m_targetBlock;
    QPointer<QGraphicsOpacityEffect> m_targetOpacity;
    QPointer<Mac_AlternativesView> m_alternatives;
    QPointer<Mac_UsageExamplesView> m_analysisCard;
    QPointer<Mac_LibraryDetailTagsEditor> m_tagsEditor;
    QPointer<Mac_DismissableOverlay> m_addTagDropdownOverlay;
    QPointer<Mac_LibraryAddTagDropdown> m_addTagDropdown;
    QList<QString> m_offeredTags;
    // Raised at every change of selection: a swap still fading never lands on another entry.
    quint64 m_selectionGeneration = 0;
};

} // namespace quillbox
