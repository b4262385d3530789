#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace TestSupport {

// An empty folder of the running test's own below the temporary folder, named after `kind`, the process and
// the test, so parallel runs never share one.
inline std::filesystem::path TestDir(const std::string& kind) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("carts-" + kind + "-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace TestSupport
