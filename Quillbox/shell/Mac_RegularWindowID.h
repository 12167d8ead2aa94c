#pragma once

#include <QHashFunctions>

namespace quillbox {

// The program's regular windows: while one is open the program is a regular application.
enum class Mac_RegularWindowID { imageTranslate, settings, library, checkerOnboarding };

inline size_t qHash(Mac_RegularWindowID id, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(id), seed);
}

} // namespace quillbox
