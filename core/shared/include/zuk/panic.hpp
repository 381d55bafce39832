#pragma once

#include <string>

namespace zuk {

// The only exception the core raises on purpose. The C ABI turns it into a
// panic record, and the shim re-raises it with exactly this message.
struct Panic {
  std::string message;
};

}  // namespace zuk
