#pragma once
// Which of the two entries of the patch command is running: a click (left
// button or keyboard) or a press of the right mouse button.

namespace qx {

enum class PatchEntry { Click, RightButton };

}  // namespace qx
