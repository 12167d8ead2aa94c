/*
 * Converts a rule to and from the fields of its cloud document. Both directions name the same
 * keys, so a field added to one has to be added to the other.
 */
#include "Quillbox/checker/model/Mac_CheckerCustomRule.h"

#include "Quillbox/platform/cloud/CloudDocumentReference.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"
#include "Quillbox/platform/cloud/CloudFieldReader.h"

namespace quillbox {

std::optional<Mac_CheckerCustomRule> Mac_CheckerCustomRule::fromFields(const CloudFields &fields)
{
    const CloudFieldReader reader(fields);
    Mac_CheckerCustomRule rule;
    // One try covers all the reads, so a single bad field gives no rule instead of a half-filled
    // one.
    try {
        rule.id = reader.requiredString(QStringLiteral("id"));
        rule.name = reader.requiredString(QStringLiteral("name"));
        rule.enabled = reader.optionalBool(QStringLiteral("enabled")).value_or(false);
        rule.createdAt = reader.optionalDate(QStringLiteral("createdAt"));
        rule.isSample = reader.optionalBool(QStringLiteral("isSample")).value_or(false);
        rule.instruction = reader.optionalString(QStringLiteral("description")).value_or(QString());
    } catch (const CloudDocumentsError &) {
        return std::nullopt;
    }
    if (!isValidCloudId(rule.id))
        return std::nullopt;
    return rule;
}

CloudFields Mac_CheckerCustomRule::toFields() const
{
    CloudFields fields{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("isSample"), isSample},
        {QStringLiteral("description"), instruction},
    };
    // An undated rule, such as a sample, leaves the key out and so reads back without a date.
    if (createdAt)
        fields.insert(QStringLiteral("createdAt"), CloudValue::timestamp(*createdAt));
    return fields;
}

} // namespace quillbox
