#pragma once

#include <chrono>
#include <functional>

namespace quillbox::test {

// Runs the event loop until the condition holds or the time is up; gives the condition's last value.
bool spinUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs exactly one turn of the event loop: everything already posted, nothing posted by it.
void spinOnce();

} // namespace quillbox::test
