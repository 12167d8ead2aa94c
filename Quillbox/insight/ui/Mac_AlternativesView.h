#pragma once

#include <QStringList>
#include <QWidget>

namespace quillbox {

class Mac_MainViewModel;
class StyledButton;

// Up to six alternative translations as wrapping capsule chips; the chips matching the selected text
// (ignoring case and surrounding blanks) are marked. A click hands the chip's text back as stored;
// what choosing means is the owner's business. Draws nothing without items.
//   auto *chips = new Mac_AlternativesView(parent);
//   chips->follow(viewModel);
//   connect(chips, &Mac_AlternativesView::alternativeChosen, popup, &Popup::applyAlternative);
class Mac_AlternativesView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AlternativesView)

public:
    static constexpr qsizetype maximumItems = 6;

    explicit Mac_AlternativesView(QWidget *parent = nullptr);

    // Keeps the first six items.
    void setItems(const QStringList &items, const QString &selected);
    QStringList items() const { return m_items; }
    QString selected() const { return m_selected; }
    static bool isSelected(const QString &item, const QString &selected);
    QList<StyledButton *> chips() const { return m_chips; }

    // The popup's chips: the view model's combined alternatives for its target text, followed as
    // they change; shown only while there are any.
    void follow(Mac_MainViewModel &viewModel);

Q_SIGNALS:
    void alternativeChosen(const QString &text);

private:
    QStringList m_items;
    QString m_selected;
    QWidget *m_flow;
    QList<StyledButton *> m_chips;
};

} // namespace quillbox
