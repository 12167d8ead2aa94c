#pragma once

#include <array>

namespace quillbox {

// Which text field of the translator popup has the keyboard focus.
enum class FocusFieldEnum : int {
    // The input card's source editor, focused whenever the popup is shown.
    originalWord = 0,
    search = 1,
};

// Every case, in declared order.
inline constexpr std::array<FocusFieldEnum, 2> allFocusFields = {FocusFieldEnum::originalWord, FocusFieldEnum::search};

} // namespace quillbox
