#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace quillbox {

class StyledButton;

// The last block of the detail pane: the target language chip, one chip per tag that removes the
// tag with one click, and the Add tag chip that opens and closes the add-tag dropdown.
class Mac_LibraryDetailTagsEditor : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibraryDetailTagsEditor)

public:
    struct Tags {
        QString languageLabel;
        QList<QString> tags;
    };

    explicit Mac_LibraryDetailTagsEditor(Tags tags, QWidget *parent = nullptr);

    StyledButton *addTagButton() const { return m_addTag; }
    QList<StyledButton *> tagButtons() const { return m_tagButtons; }

Q_SIGNALS:
    // A tag's chip was pressed (onRemoveTag).
    void removeTagRequested(const QString &tag);
    // "Add tag" was pressed (onToggleAddTagDropdown).
    void toggleAddTagDropdownRequested();

private:
    StyledButton *m_addTag;
    QList<StyledButton *> m_tagButtons;
};

} // namespace quillbox
