#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"

#include "Quillbox/platform/accessibility/AtspiBus.h"
#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"
#include "Quillbox/platform/accessibility/Mac_SensitiveFieldGuard.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <atspi/atspi.h>

#include <vector>

namespace quillbox {

namespace {

using Reply = QCoro::Task<std::optional<QVariantList>>;

// The owner's half of the guard: refused when the bus cannot tell the owner, when it is this program
// (whose bridge could not answer a blocking call), or when it is an application never read.
bool refusesOwner(Mac_FocusedFieldSnapshot &snapshot, const QSet<QString> &excluded)
{
    if (!snapshot.pid || AtspiSession::isOwnProcess(*snapshot.pid))
        return true;
    snapshot.appId = ApplicationIdResolver::shared().applicationId({*snapshot.pid, {}});
    return snapshot.appId && excluded.contains(*snapshot.appId);
}

// The role's half: only an editable text field that is not a password field may be read.
bool refusesRole(Mac_FocusedFieldSnapshot &snapshot, std::optional<int> role, bool editable)
{
    if (role) {
        snapshot.role = Mac_AXElement::roleName(*role);
        snapshot.isPassword = Mac_AXElement::isPasswordRole(*role);
        snapshot.isTextRole = Mac_AXElement::isTextRole(*role);
    }
    return snapshot.isPassword || !snapshot.isTextRole || !editable;
}

// The labels' half: the placeholder, the labelling elements' names, the name, the description, the
// role description, the help text and the attributes that name the field.
bool refusesLabels(const Mac_FocusedFieldSnapshot &snapshot, QStringList labelledBy,
                   std::initializer_list<std::optional<QString>> labels, const QMap<QString, QString> &attributes)
{
    if (snapshot.placeholder)
        labelledBy.prepend(*snapshot.placeholder);
    for (const std::optional<QString> &label : labels) {
        if (label)
            labelledBy.append(*label);
    }
    return Mac_SensitiveFieldGuard::isSensitiveElement(labelledBy, attributes);
}

// A name or description as a reply carries it; an empty one counts as none.
std::optional<QString> labelOf(const std::optional<QVariantList> &reply)
{
    const std::optional<QVariant> value = AtspiBus::first(reply);
    if (!value || value->toString().isEmpty())
        return std::nullopt;
    return value->toString();
}

QMap<QString, QString> attributesOf(const std::optional<QVariantList> &reply)
{
    const std::optional<QVariant> value = AtspiBus::first(reply);
    return value ? qdbus_cast<QMap<QString, QString>>(*value) : QMap<QString, QString>();
}

// One object attribute of a GetAttributes reply; an empty one counts as none.
std::optional<QString> attributeOf(const std::optional<QVariantList> &reply, const QString &name)
{
    const QString attribute = attributesOf(reply).value(name);
    return attribute.isEmpty() ? std::nullopt : std::optional(attribute);
}

// The elements a relation set names as labelling its element: a(ua(so)) on the bus.
QList<AtspiBus::Address> labellingElements(const std::optional<QVariantList> &reply)
{
    QList<AtspiBus::Address> targets;
    const std::optional<QVariant> value = AtspiBus::first(reply);
    if (!value || value->userType() != qMetaTypeId<QDBusArgument>())
        return targets;
    const QDBusArgument relations = value->value<QDBusArgument>();
    relations.beginArray();
    while (!relations.atEnd()) {
        relations.beginStructure();
        uint type = 0;
        relations >> type;
        relations.beginArray();
        while (!relations.atEnd()) {
            relations.beginStructure();
            QString service;
            QDBusObjectPath path;
            relations >> service >> path;
            relations.endStructure();
            if (type == ATSPI_RELATION_LABELLED_BY)
                targets.append({service, path.path()});
        }
        relations.endArray();
        relations.endStructure();
    }
    relations.endArray();
    return targets;
}

} // namespace

const QSet<QString> &Mac_FocusedFieldSnapshot::excludedCheckerApps()
{
    static const QSet<QString> apps
        = {// terminals
           QStringLiteral("org.gnome.Terminal"), QStringLiteral("org.gnome.Console"), QStringLiteral("org.kde.konsole"),
           QStringLiteral("xfce4-terminal"), QStringLiteral("com.gexperts.Tilix"), QStringLiteral("kitty"),
           QStringLiteral("Alacritty"), QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("xterm"),
           QStringLiteral("debian-xterm"), QStringLiteral("terminator"),
           // password managers
           QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("com.bitwarden.desktop"),
           QStringLiteral("1password"), QStringLiteral("org.gnome.World.Secrets"),
           QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("enpass"),
           // this program
           QStringLiteral("quillbox"), QStringLiteral("Quillbox")};
    return apps;
}

std::optional<Mac_FocusedFieldSnapshot> Mac_FocusedFieldSnapshot::capture(const QSet<QString> &excluded)
{
    Mac_AXElement element = Mac_AXFocusTracker::shared().focusedElement();
    if (element.isNull())
        return std::nullopt;
    Mac_FocusedFieldSnapshot snapshot = inspect(element, excluded);
    if (snapshot.refusedUnread)
        return snapshot;
    QString value;
    const std::optional<int> count = element.characterCount();
    if (count && *count > 0)
        value = element.text().value_or(QString());
    const std::optional<TextRange> selection = element.selectedRange(value);
    snapshot.setText({std::move(value), selection});
    return snapshot;
}

Mac_FocusedFieldSnapshot Mac_FocusedFieldSnapshot::inspect(const Mac_AXElement &element, const QSet<QString> &excluded)
{
    Mac_FocusedFieldSnapshot snapshot;
    snapshot.element = element;
    // The owner comes from the bus itself, before anything is asked of the application.
    snapshot.pid = element.processId();
    if (refusesOwner(snapshot, excluded)) {
        snapshot.refusedUnread = true;
        return snapshot;
    }
    snapshot.appName = element.applicationName();
    if (refusesRole(snapshot, element.role(), element.states().editable)) {
        snapshot.refusedUnread = true;
        return snapshot;
    }
    snapshot.placeholder = element.placeholder();
    // An input without a label (a web page's code or card field) is often named by its attributes.
    snapshot.refusedUnread = refusesLabels(
        snapshot, element.labelledByNames(),
        {element.name(), element.description(), element.roleDescription(), element.helpText()}, element.attributes());
    return snapshot;
}

QCoro::Task<Mac_FocusedFieldSnapshot> Mac_FocusedFieldSnapshot::inspectWithoutBlocking(Mac_AXElement element,
                                                                                       QSet<QString> excluded)
{
    Mac_FocusedFieldSnapshot snapshot;
    snapshot.element = element;
    snapshot.refusedUnread = true;
    const std::optional<AtspiBus::Address> address = AtspiBus::addressOf(element.object());
    if (!address)
        co_return snapshot;
    Reply owner = AtspiBus::reply(AtspiBus::processId(*address));
    if (const std::optional<QVariant> pid = AtspiBus::first(co_await std::move(owner)))
        snapshot.pid = pid->toLongLong();
    if (refusesOwner(snapshot, excluded))
        co_return snapshot;

    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    // Sent together, so the questions cost one round trip to the application.
    Reply role = AtspiBus::reply(AtspiBus::call(*address, accessible, QStringLiteral("GetRole")));
    Reply states = AtspiBus::reply(AtspiBus::call(*address, accessible, QStringLiteral("GetState")));
    Reply application = AtspiBus::reply(AtspiBus::property(
        {address->service, QStringLiteral("/org/a11y/atspi/accessible/root")}, accessible, QStringLiteral("Name")));
    Reply attributes = AtspiBus::reply(AtspiBus::call(*address, accessible, QStringLiteral("GetAttributes")));
    Reply relations = AtspiBus::reply(AtspiBus::call(*address, accessible, QStringLiteral("GetRelationSet")));
    Reply name = AtspiBus::reply(AtspiBus::property(*address, accessible, QStringLiteral("Name")));
    Reply description = AtspiBus::reply(AtspiBus::property(*address, accessible, QStringLiteral("Description")));
    Reply help = AtspiBus::reply(AtspiBus::property(*address, accessible, QStringLiteral("HelpText")));
    const std::optional<QVariant> roleValue = AtspiBus::first(co_await std::move(role));
    const std::optional<QVariant> statesValue = AtspiBus::first(co_await std::move(states));
    snapshot.appName = labelOf(co_await std::move(application));
    const std::optional<QVariantList> attributesReply = co_await std::move(attributes);
    const std::optional<QVariantList> relationsReply = co_await std::move(relations);
    const std::optional<QString> nameValue = labelOf(co_await std::move(name));
    const std::optional<QString> descriptionValue = labelOf(co_await std::move(description));
    const std::optional<QString> helpValue = labelOf(co_await std::move(help));
    const std::optional<int> roleNumber
        = roleValue && roleValue->toInt() != ATSPI_ROLE_INVALID ? std::optional(roleValue->toInt()) : std::nullopt;
    const bool editable = statesValue && Mac_AXElement::states(qdbus_cast<QList<uint>>(*statesValue)).editable;
    if (refusesRole(snapshot, roleNumber, editable))
        co_return snapshot;

    snapshot.placeholder = attributeOf(attributesReply, QStringLiteral("placeholder-text"));
    std::vector<Reply> labelReplies;
    for (const AtspiBus::Address &target : labellingElements(relationsReply))
        labelReplies.push_back(AtspiBus::reply(AtspiBus::property(target, accessible, QStringLiteral("Name"))));
    QStringList labelledBy;
    for (Reply &reply : labelReplies) {
        if (std::optional<QString> label = labelOf(co_await std::move(reply)))
            labelledBy.append(*label);
    }
    snapshot.refusedUnread = refusesLabels(
        snapshot, labelledBy,
        {nameValue, descriptionValue, attributeOf(attributesReply, QStringLiteral("roledescription")), helpValue},
        attributesOf(attributesReply));
    co_return snapshot;
}

void Mac_FocusedFieldSnapshot::setText(Mac_AXElement::TextState state)
{
    value = std::move(state.text);
    if (placeholder && value == *placeholder)
        value.clear();
    selectedRange = state.selectedRange;
}

bool Mac_FocusedFieldSnapshot::classify(const Mac_FocusedFieldSnapshot &snapshot)
{
    if (snapshot.refusedUnread || snapshot.isPassword || !snapshot.isTextRole || !snapshot.role)
        return false;
    // A value without a letter (a code, a card's digits) has nothing in it to check.
    if (Mac_SensitiveFieldGuard::isSensitiveValue(snapshot.value)
        || !Mac_SensitiveFieldGuard::hasLetter(snapshot.value))
        return false;
    return snapshot.selectedRange.has_value();
}

} // namespace quillbox
