/*
 * Starts a page block with its section label; widgets that callers add through stack() go into the
 * same layout and so follow below it.
 */
#include "Quillbox/settings/SettingsBlock.h"

#include "Quillbox/settings/Mac_SettingsSectionLabel.h"

#include <QVBoxLayout>

namespace quillbox {

SettingsBlock::SettingsBlock(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addWidget(new Mac_SettingsSectionLabel(title, nullptr, this));
}

} // namespace quillbox
