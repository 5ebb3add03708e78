#pragma once
// The text of the error a call raises.
#include <functional>
#include <string>

#include "platform/qx_error.h"

namespace qx::test {

// The message of the QxError that `f` raises; empty when it raises none.
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const QxError& e) {
    return e.what();
  }
  return {};
}

}  // namespace qx::test
