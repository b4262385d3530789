#pragma once
#include <cstdlib>
#include <string>

#include "support/Paths.h"

namespace TestSupport {

// The content the tests read: $CARTS_CONTENT_DIR when set, else the repository's.
inline std::string ContentDir() {
    const char* env = std::getenv("CARTS_CONTENT_DIR");
    return env && *env ? env : TestSupport::ContentDirDefault;
}

}  // namespace TestSupport
