#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

// The sections of the settings window, in sidebar order.
enum class Mac_SettingsSection { general, writingAssistant, account, support };

// The sub-pages of the writing-assistant section, in sidebar order.
enum class Mac_AssistantSection { general, rules, library };

const QList<Mac_SettingsSection> &allSettingsSections();
const QList<Mac_AssistantSection> &allAssistantSections();

QString rawValue(Mac_SettingsSection section);
QString rawValue(Mac_AssistantSection section);
std::optional<Mac_SettingsSection> settingsSectionFromRawValue(const QString &raw);
std::optional<Mac_AssistantSection> assistantSectionFromRawValue(const QString &raw);

// The localised sidebar title and the symbol of its icon.
QString title(Mac_SettingsSection section);
QString title(Mac_AssistantSection section);
QString iconName(Mac_SettingsSection section);
QString iconName(Mac_AssistantSection section);

} // namespace quillbox
