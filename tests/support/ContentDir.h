#pragma once
#include <cstdlib>
#include <string>

namespace TestSupport {

// The content the tests read: $CARTS_CONTENT_DIR when set, else the repository's.
inline std::string ContentDir() {
    const char* env = std::getenv("CARTS_CONTENT_DIR");
    return env && *env ? env : CARTS_CONTENT_DIR_DEFAULT;
}

}  // namespace TestSupport
