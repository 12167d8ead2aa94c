/*
 * Loads a JSON file into two flat tables of texts, one from the top level and one from the
 * "deployment" object, which the getters then look up by key. The process-wide dictionary is read
 * on first use and replaced by reload(). A file that cannot be read or parsed leaves both tables
 * empty with a warning, so callers get empty texts.
 */
#include "Quillbox/platform/bundle/InfoDictionary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcInfo, "platform.bundle")

InfoDictionary &mainDictionary()
{
    static InfoDictionary dictionary = InfoDictionary::fromFile(InfoDictionary::defaultPath());
    return dictionary;
}

QHash<QString, QString> textMembers(const QJsonObject &object, const QString &where)
{
    QHash<QString, QString> texts;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Nested objects are left out silently, since "deployment" is one at the top level. From
        // {"a": "x", "b": 3, "c": {}} only "a" is kept, and only "b" is warned about.
        if (it.value().isString())
            texts.insert(it.key(), it.value().toString());
        else if (!it.value().isObject())
            qCWarning(lcInfo).noquote() << where << "key" << it.key() << "is not a text; ignored";
    }
    return texts;
}

} // namespace

const InfoDictionary &InfoDictionary::main()
{
    return mainDictionary();
}

void InfoDictionary::reload()
{
    // Assigns into the same object, so references handed out by main() stay valid and show the new
    // values.
    mainDictionary() = fromFile(defaultPath());
}

QString InfoDictionary::defaultPath()
{
    // An empty variable counts as unset. Without it the path needs the application object to
    // exist, and so does the first call of main().
    const QString named = qEnvironmentVariable("QUILLBOX_INFO");
    if (!named.isEmpty())
        return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Info.json");
}

// Follows the file in use: with QUILLBOX_INFO set to /opt/q/Info.json this is /opt/q.
QString InfoDictionary::resourceDirectory()
{
    return QFileInfo(defaultPath()).absolutePath();
}

InfoDictionary InfoDictionary::fromFile(const QString &path)
{
    InfoDictionary dictionary;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcInfo).noquote() << "Cannot read" << path << ":" << file.errorString()
                                    << "- running without information keys and deployment settings";
        return dictionary;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Also catches valid JSON whose root is an array; the parser then reports no error, hence the
    // separate reason.
    if (!document.isObject()) {
        const QString reason = parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                                            : parseError.errorString();
        qCWarning(lcInfo).noquote() << "Malformed" << path << ":" << reason
                                    << "- running without information keys and deployment settings";
        return dictionary;
    }
    const QJsonObject root = document.object();
    dictionary.m_values = textMembers(root, path);
    // A missing "deployment" is fine and gives no warning; one of another type leaves the
    // deployment table empty.
    const QJsonValue deployment = root.value(QStringLiteral("deployment"));
    if (deployment.isObject())
        dictionary.m_deployment = textMembers(deployment.toObject(), path + QStringLiteral(" deployment"));
    else if (!deployment.isUndefined())
        qCWarning(lcInfo).noquote() << path << ": \"deployment\" is not an object; ignored";
    return dictionary;
}

// An unknown key gives an empty text, so isEmpty() does not tell it from a key set to "".
QString InfoDictionary::value(const QString &key) const
{
    return m_values.value(key);
}

QString InfoDictionary::deploymentSetting(const QString &key) const
{
    return m_deployment.value(key);
}

QString InfoDictionary::gatewayHost() const
{
    return deploymentSetting(QStringLiteral("gatewayHost"));
}

QString InfoDictionary::webHost() const
{
    return deploymentSetting(QStringLiteral("webHost"));
}

QString InfoDictionary::dictionaryHost() const
{
    return deploymentSetting(QStringLiteral("dictionaryHost"));
}

QString InfoDictionary::analyticsBaseAddress() const
{
    return deploymentSetting(QStringLiteral("analyticsBaseAddress"));
}

QString InfoDictionary::updateFeed() const
{
    return deploymentSetting(QStringLiteral("updateFeed"));
}

QString InfoDictionary::supportAddress() const
{
    return deploymentSetting(QStringLiteral("supportAddress"));
}

QString InfoDictionary::shortVersionString() const
{
    // An absent, empty or non-text version all end up as "1.0", so callers never get an empty one.
    const QString version = value(QStringLiteral("CFBundleShortVersionString"));
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

} // namespace quillbox
