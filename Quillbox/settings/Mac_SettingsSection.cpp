/*
 * Ties the two section enums to their raw names, titles and icons, and finds a section again from
 * its raw name. An enumerator's number is the index into its table, so the enum and the table must
 * keep the same order. The info overloads choose the table by the enum's type, which lets one
 * fromRaw serve both.
 */
#include "Quillbox/settings/Mac_SettingsSection.h"

#include <QCoreApplication>

namespace quillbox {

namespace {

struct SectionInfo {
    const char *raw;
    const char *title;
    const char *icon;
};

// QT_TRANSLATE_NOOP just marks the text for extraction; the lookup happens in title, which must
// name the same context or the text stays untranslated.
constexpr SectionInfo sectionInfo[] = {
    {"general", QT_TRANSLATE_NOOP("Mac_SettingsSidebar", "General"), "gearshape"},
    {"writingAssistant", QT_TRANSLATE_NOOP("Mac_SettingsSidebar", "Assistant"), "pencil.line"},
    {"account", QT_TRANSLATE_NOOP("Mac_SettingsSidebar", "Account"), "person.crop.circle"},
    {"support", QT_TRANSLATE_NOOP("Mac_SettingsSidebar", "Support"), "lifepreserver"},
};

// "general" occurs in both tables, so a raw name identifies a section only together with its enum.
constexpr SectionInfo assistantInfo[] = {
    {"general", QT_TRANSLATE_NOOP("Mac_SettingsSidebar", "General"), "gearshape"},
    {"rules", QT_TRANSLATE_NOOP("Mac_SettingsSidebar", "Custom rules"), "checklist"},
    {"library", QT_TRANSLATE_NOOP("Mac_SettingsSidebar", "Library"), "books.vertical"},
};

const SectionInfo &info(Mac_SettingsSection section)
{
    // writingAssistant is 1 and takes the second row. The index is not checked: an enumerator
    // added without a row would read past the end.
    return sectionInfo[static_cast<int>(section)];
}

const SectionInfo &info(Mac_AssistantSection section)
{
    return assistantInfo[static_cast<int>(section)];
}

// The match is exact and case-sensitive: "rules" is found among the assistant sections, "Rules"
// gives nullopt.
template<typename Section>
std::optional<Section> fromRaw(const QList<Section> &all, const QString &raw)
{
    for (const Section section : all) {
        if (QLatin1String(info(section).raw) == raw)
            return section;
    }
    return std::nullopt;
}

} // namespace

// Built on the first call and kept, so the returned reference stays valid. A section left out of
// this list cannot be found by its raw name.
const QList<Mac_SettingsSection> &allSettingsSections()
{
    static const QList<Mac_SettingsSection> all{Mac_SettingsSection::general, Mac_SettingsSection::writingAssistant,
                                                Mac_SettingsSection::account, Mac_SettingsSection::support};
    return all;
}

const QList<Mac_AssistantSection> &allAssistantSections()
{
    static const QList<Mac_AssistantSection> all{Mac_AssistantSection::general, Mac_AssistantSection::rules,
                                                 Mac_AssistantSection::library};
    return all;
}

QString rawValue(Mac_SettingsSection section)
{
    return QString::fromLatin1(info(section).raw);
}

QString rawValue(Mac_AssistantSection section)
{
    return QString::fromLatin1(info(section).raw);
}

std::optional<Mac_SettingsSection> settingsSectionFromRawValue(const QString &raw)
{
    return fromRaw(allSettingsSections(), raw);
}

std::optional<Mac_AssistantSection> assistantSectionFromRawValue(const QString &raw)
{
    return fromRaw(allAssistantSections(), raw);
}

QString title(Mac_SettingsSection section)
{
    // Translated at each call, so the text follows the translator installed at that time.
    return QCoreApplication::translate("Mac_SettingsSidebar", info(section).title);
}

QString title(Mac_AssistantSection section)
{
    return QCoreApplication::translate("Mac_SettingsSidebar", info(section).title);
}

QString iconName(Mac_SettingsSection section)
{
    return QString::fromLatin1(info(section).icon);
}

QString iconName(Mac_AssistantSection section)
{
    return QString::fromLatin1(info(section).icon);
}

} // namespace quillbox
