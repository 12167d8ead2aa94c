#pragma once

#include <QWidget>

class QLabel;
class QLayout;
class QVBoxLayout;

namespace quillbox {

class Mac_CheckerIgnoreWordsStore;
class SettingsTextField;
class StyledButton;

// The "Library" sub-page: the words the checker always takes as correctly spelled. It keeps no words
// of its own: it lists the store's, hands it typed words and removals, and redraws when the store
// reports its new list.
class Mac_CheckerIgnoreWordsView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerIgnoreWordsView)

public:
    explicit Mac_CheckerIgnoreWordsView(Mac_CheckerIgnoreWordsStore &store, QWidget *parent = nullptr);

    QString newWord() const;
    // Keeps at most the store's word length in user-perceived characters.
    void setNewWord(const QString &word);
    // Room in the library, and a word that is more than white space.
    bool canSubmit() const;
    // Hands the typed word to the store as it stands and empties the field, whether or not the
    // store takes it; nothing at all while there is no room or no word.
    void submitWord();
    // Removes the word at once, without asking.
    void removeWord(const QString &word);

    // The words the list shows, in order; empty while the empty-list text stands in its place.
    QStringList shownWords() const;
    bool showsEmptyText() const;
    SettingsTextField *wordField() const { return m_field; }
    StyledButton *addButton() const { return m_add; }
    // The trash button of the word's row; nullptr when it is not listed.
    StyledButton *removeButton(const QString &word) const;

private:
    QLayout *addField();
    QLayout *wordList();
    void showWords();
    QWidget *wordRow(const QString &word);
    void updateAddButton();

    Mac_CheckerIgnoreWordsStore &m_store;
    SettingsTextField *m_field;
    StyledButton *m_add;
    QLabel *m_emptyText;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QStringList m_shownWords;
};

} // namespace quillbox
