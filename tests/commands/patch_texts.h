/*
 * Holds the exact boxes that the patch command shows, each written as the recording window's kind
 * and text joined by "|", so that tests can compare whole strings.
 */
#pragma once
// What the patch command shows the operator, as "<kind>|<text>" of the
// recording window.
#include <string>

namespace qx::test {

// "\r" separates the lines inside one box; the texts are compared character for character,
// spelling and spacing included.
inline const std::string kUpdateQuestion =
    "MessageDlgPos|Download is complete\rApply the update now?";
inline const std::string kPatchQuestion = "MessageDlgPos|Download is complete\rApply the patch now?";
inline const std::string kAllOut = "ShowMessagePos|Be sure ALL machines are out of Vintaro.";
inline const std::string kComplete = "ShowMessagePos|The Patch is complete";
inline const std::string kCeiling295 =
    "ShowMessage|Party/Smoke software can only be updated to version 295.";
inline const std::string kLiquor295 =
    "ShowMessage|This update can not be applied becoause you must be running  version 295, call "
    "tech support.";
inline const std::string kWeekend =
    "ShowMessage|It is not advised to run updates on Friday, Saturday or Sunday.\rIf you have an "
    "override code you can download the update.";
// An InputBox adds a second "|" between its caption and its prompt.
inline const std::string kPrompt =
    "InputBox|Weekend Override|Enter the code you got from Vintaro POS support.";
inline const std::string kWrongCode = "ShowMessage|Sorry , that is not the right code.";

}  // namespace qx::test
