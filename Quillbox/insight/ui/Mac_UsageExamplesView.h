#pragma once

#include "Quillbox/insight/model/UsageExamplesContent.h"

#include <QWidget>

class QVBoxLayout;

namespace quillbox {

class InsightLabel;
class Mac_MainViewModel;
class QuillboxAnalysisHeader;

// The word-analysis card: the analysis text on a framed card and the numbered possible meanings, or
// grey skeleton bars while an analysis loads and nothing has arrived. Draws nothing (and takes no
// room) when there is nothing to show. Only reads what it is given.
//   auto *card = new Mac_UsageExamplesView(parent);
//   card->follow(viewModel);                  // the popup; the library calls setContent()
class Mac_UsageExamplesView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_UsageExamplesView)

public:
    explicit Mac_UsageExamplesView(QWidget *parent = nullptr);
    ~Mac_UsageExamplesView() override;

    void setContent(const UsageExamplesContent &content);
    const UsageExamplesContent &content() const { return m_content; }

    // The popup's card: the view model's five analysis properties, followed as they change; the card
    // is shown only while an analysis is held or loading.
    void follow(Mac_MainViewModel &viewModel);
    static UsageExamplesContent contentOf(const Mac_MainViewModel &viewModel);

    // The texts on screen, for tests and screen readers alike.
    QString analysisText() const;
    QStringList meaningTexts() const;
    bool isShowingAnalysisSkeleton() const;
    bool isShowingMeaningsSkeleton() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    class Card;

    void render();
    void syncMeaningRows(const QStringList &meanings);
    void replaceHeader();

    UsageExamplesContent m_content;
    Card *m_analysisCard;
    QVBoxLayout *m_cardLayout;
    QuillboxAnalysisHeader *m_header = nullptr;
    InsightLabel *m_analysisText;
    QWidget *m_analysisBars;
    QWidget *m_meanings;
    QWidget *m_meaningRows;
    QWidget *m_meaningBars;
    QList<InsightLabel *> m_meaningLabels;
};

} // namespace quillbox
