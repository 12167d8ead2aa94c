#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillbox {

// One block of a settings page: its section label, then what the caller stacks below it, all
// without spacing.
class SettingsBlock : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsBlock)

public:
    SettingsBlock(const QString &title, QWidget *parent);

    QVBoxLayout *stack() const { return m_stack; }

private:
    QVBoxLayout *m_stack;
};

} // namespace quillbox
