#pragma once

// The checkout and the build folder the tests run from. Each test program compiles them from one file of its
// own (see carts_test), so the other files' compile lines stay the same in every checkout.
namespace TestSupport {
extern const char* const SourceDir;
extern const char* const BinaryDir;
// The repository's content folder, for when $CARTS_CONTENT_DIR is not set.
extern const char* const ContentDirDefault;
}  // namespace TestSupport
