#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace quillbox {

// A defaults domain: the standard user defaults or a named suite shared with the program's
// extensions. Each is one INI file under $XDG_CONFIG_HOME/quillbox/. GUI thread only.
class UserDefaults : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(UserDefaults)

public:
    // The application-group suite.
    static constexpr auto appGroupSuiteName = "group.com.halvorenco.Brindlex";

    static UserDefaults &standard();
    static UserDefaults &suite(const QString &name);
    static UserDefaults &appGroupDefaults();

    ~UserDefaults() override;

    QString fileName() const;

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;
    qint64 integerValue(const QString &key, qint64 fallback = 0) const;
    double doubleValue(const QString &key, double fallback = 0.0) const;
    QStringList stringList(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Forgets every open domain, so the next access reads the files under the current XDG folders.
    static void resetForTesting();

Q_SIGNALS:
    void changed(const QString &key);

private:
    explicit UserDefaults(const QString &fileName);

    std::unique_ptr<QSettings> m_settings;
};

} // namespace quillbox
