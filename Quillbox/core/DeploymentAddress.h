#pragma once

#include <QString>

namespace quillbox {

class InfoDictionary;

// The base address of an outside service: "https://" plus the host the deployment names. A full
// base address setting ("http://127.0.0.1:PORT") is honoured only when its host is a loopback
// address, which is how tests reach their fixture; no trailing slash either way.
class DeploymentAddress
{
public:
    static QString baseAddress(const InfoDictionary &info, const QString &hostSetting,
                               const QString &fullAddressSetting);
};

} // namespace quillbox
