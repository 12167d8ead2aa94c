#pragma once

#include <array>

namespace quillbox {

// Which text field of the translator popup has the keyboard focus.
enum class FocusFieldEnum : int {
    // The input card's source editor, focused whenever the popup is shown.
    OriginalWord = 0,
    Search = 1,
};

// Every case, in declared order.
inline constexpr std::array<FocusFieldEnum, 2> allFocusFields = {FocusFieldEnum::OriginalWord, FocusFieldEnum::Search};

} // namespace quillbox
