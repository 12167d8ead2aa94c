#pragma once

#include <QString>

class QWidget;

namespace quillbox {

class StyledButton;

// The borderless trash button at the end of a rule or word row: the symbol in the secondary colour,
// its whole 24-point square clickable. Its accessible name says what it deletes.
StyledButton *settingsTrashButton(const QString &accessibleName, QWidget *parent = nullptr);

} // namespace quillbox
