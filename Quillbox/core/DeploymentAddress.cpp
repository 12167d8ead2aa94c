/*
 * Works out a service's base address from the deployment settings. The full-address setting wins
 * if it parses strictly and names a loopback host; otherwise the result is https with the host
 * setting.
 */
#include "Quillbox/core/DeploymentAddress.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/network/HostName.h"

#include <QLoggingCategory>
#include <QUrl>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcDeployment, "core.deployment")
} // namespace

QString DeploymentAddress::baseAddress(const InfoDictionary &info, const QString &hostSetting,
                                       const QString &fullAddressSetting)
{
    QString fullAddress = info.deploymentSetting(fullAddressSetting);
    if (!fullAddress.isEmpty()) {
        const QUrl url(fullAddress, QUrl::StrictMode);
        if (url.isValid() && HostName::isLoopback(url.host())) {
            // A value ending in two slashes loses both, so a path that begins with a slash can be
            // appended directly.
            while (fullAddress.endsWith(QLatin1Char('/')))
                fullAddress.chop(1);
            return fullAddress;
        }
        qCWarning(lcDeployment) << "Ignoring the setting" << fullAddressSetting
                                << ": only loopback addresses are accepted";
    }
    return QStringLiteral("https://") + info.deploymentSetting(hostSetting);
}

} // namespace quillbox
