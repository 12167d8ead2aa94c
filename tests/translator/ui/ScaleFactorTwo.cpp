#include <QByteArray>

// Before main creates the application, so the whole run draws at device pixel ratio 2.
namespace {
[[maybe_unused]] const bool scaled = qputenv("QT_SCALE_FACTOR", QByteArray("2"));
}
