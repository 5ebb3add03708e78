#pragma once
// The two entries of the patch command, and how either one ended.

namespace qx {

// A click of "Apply &Patch" (left button or keyboard), or a press of the
// right mouse button on it.
enum class PatchEntry { Click, RightButton };

enum class PatchEnd {
  kPendingUpdate,   // the POS has an update to finish
  kNotReached,      // a log-on failed
  kStoppedByRules,  // a patch rule said no
  kBadArchiveName,  // "Error Checking Remote version."
  kNoUpdate,        // the POS already runs that version (or a newer one)
  kDeclined,        // the operator answered No
  kNoSpace,         // refused before writing: the drive has too little free space
  kComplete,        // unpacked, every item
  kIncomplete,      // unpacked, but items failed
};

}  // namespace qx
