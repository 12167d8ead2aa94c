#pragma once

#include <exception>

namespace quillbox {

// Thrown or delivered when work stops because its owner cancelled it.
class CancelledError : public std::exception
{
public:
    const char *what() const noexcept override;
};

} // namespace quillbox
