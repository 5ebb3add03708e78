#pragma once
// A failure that is "raised": it carries the text the operator sees in the
// error box, and ends the handler it escapes from.
#include <stdexcept>
#include <string>

namespace qx {

class QxError : public std::runtime_error {
 public:
  explicit QxError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qx
