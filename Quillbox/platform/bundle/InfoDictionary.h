#pragma once

#include <QHash>
#include <QString>

namespace quillbox {

// The program's information keys and deployment settings, read from Info.json beside the
// program (or from the file QUILLBOX_INFO names). A missing or malformed file leaves them empty.
//
// {
//   "CFBundleShortVersionString": "...", "FIREBASE_FILE_NAME": "...", "FacebookAppID": "...", "FacebookClientToken":
//   "...", "deployment": { "gatewayHost": "...", "webHost": "...", "dictionaryHost": "...",
//                   "analyticsBaseAddress": "...", "updateFeed": "...", "supportAddress": "..." }
// }
class InfoDictionary
{
public:
    static const InfoDictionary &main();
    // Reads the file again (tests point QUILLBOX_INFO elsewhere first).
    static void reload();

    static InfoDictionary fromFile(const QString &path);
    static QString defaultPath();
    // Where the bundle's resources live: the folder that holds its information dictionary, so a
    // deployment that names its own Info.json keeps its resources beside it.
    static QString resourceDirectory();

    // An information key's text; empty when absent.
    QString value(const QString &key) const;
    // A deployment setting's text; empty when absent.
    QString deploymentSetting(const QString &key) const;

    QString gatewayHost() const;
    QString webHost() const;
    QString dictionaryHost() const;
    QString analyticsBaseAddress() const;
    QString updateFeed() const;
    QString supportAddress() const;
    // "CFBundleShortVersionString", or "1.0" when the file has none.
    QString shortVersionString() const;

private:
    QHash<QString, QString> m_values;
    QHash<QString, QString> m_deployment;
};

} // namespace quillbox
