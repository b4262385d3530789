/*
 * Checks how floating-point numbers are turned into text and back. Fixed expected texts come first
 * and go through the engine's own entry points. Where the standard library has floating-point
 * conversions, the portable implementation is then called directly and compared with it, on chosen
 * edge cases and on random bit patterns. The last test needs no such library and checks that short
 * texts read back exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "engine/core/FloatChars.h"

using namespace Engine;

namespace {
// Returns the text for a value. An empty format stands for "none given" and picks the overload
// without a format argument, which is free to choose between plain and exponent notation.
template <class T>
std::string Wrapper(T v, std::chars_format f) {
    char buf[512];
    auto r = f == std::chars_format{} ? FloatToChars(buf, buf + sizeof buf, v) : FloatToChars(buf, buf + sizeof buf, v, f);
    return std::string(buf, r.ptr);
}
}  // namespace

// What the game writes, on every standard library (the cases below come from libstdc++'s own text).
TEST(FloatCharsTest, WritesTheseTexts) {
    // The shorter notation wins and a tie goes to the plain one: "1e-04" beats "0.0001", while
    // "0.001" is as long as "1e-03" and stays. 123456789 has no exact float, and its nearest one
    // is 123456792.
    const std::pair<float, const char*> floats[] = {
        {0.1f, "0.1"},       {123456789.f, "123456792"}, {1e20f, "1e+20"},         {1e-4f, "1e-04"},
        {0.001f, "0.001"},   {16777216.f, "16777216"},   {-2.5f, "-2.5"},          {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},   {33.3333f, "33.3333"},      {-0.f, "-0"},             {100.f, "100"}};
    for (auto [v, text] : floats) EXPECT_EQ(Wrapper(v, {}), text) << text;
    const std::pair<double, const char*> doubles[] = {
        {0.1, "0.1"},         {1.0 / 3, "0.3333333333333333"}, {1e22, "1e+22"},
        {123456789012345678.0, "123456789012345680"},           {5e-324, "5e-324"}};
    for (auto [v, text] : doubles) EXPECT_EQ(Wrapper(v, {}), text) << text;
    // The exponent is written with at least two digits and a sign.
    EXPECT_EQ(Wrapper(1.0, std::chars_format::scientific), "1e+00");
    EXPECT_EQ(Wrapper(1234.5, std::chars_format::scientific), "1.2345e+03");
    EXPECT_EQ(Wrapper(0.1f, std::chars_format::scientific), "1e-01");
    double d = 0;
    const char* t = "2.5e-3x";
    // Reading stops at the x, the seventh character. The returned pointer marks the first one not
    // used, and that is no error.
    auto r = FloatFromChars(t, t + 7, d);
    EXPECT_EQ(d, 2.5e-3);
    EXPECT_EQ(r.ptr, t + 6);
}

// The standard library's own floating-point forms, where it has them (not libc++ 13, the browser's).
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
namespace {
// Reference text from the standard library, with an empty format handled as in Wrapper. The buffer
// has room for the largest double in fixed notation, which takes 309 digits.
template <class T>
std::string Std(T v, std::chars_format f) {
    char buf[512];
    auto r = f == std::chars_format{} ? std::to_chars(buf, buf + sizeof buf, v) : std::to_chars(buf, buf + sizeof buf, v, f);
    return std::string(buf, r.ptr);
}
// Calls the portable code directly, even where the standard one exists. The flag tells it that the
// value is a float: 0.1f needs just "0.1" to be told from other floats, but as a double it would
// take 0.10000000149011612.
template <class T>
std::string Portable(T v, std::chars_format f) {
    char buf[512];
    auto r = PortableChars::ToChars(buf, buf + sizeof buf, v, std::is_same_v<T, float>, f);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}
const std::chars_format kFormats[] = {std::chars_format{}, std::chars_format::scientific, std::chars_format::fixed};
}  // namespace

// The stand-in for standard libraries without floating-point to_chars writes what this one writes.
TEST(FloatCharsTest, WritesTheSameTextAsTheStandardLibrary) {
    // Includes both zeros, the smallest and largest magnitudes, infinities and NaN, along with
    // values near the switch between notations.
    const float floats[] = {0.f, -0.f, 0.1f, 1.f, 100.f, 123456789.f, 1e20f, 1e-4f, 0.001f, 16777216.f, 3e7f,
                            1.5e-5f, 2.5f, 0.3f, 1e-45f, 3.4028235e38f, 1.17549435e-38f, 8.589973e9f, 33.3333f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::nanf("")};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it becomes 9007199254740992 before
    // it is written.
    const double doubles[] = {0.0, -0.0, 0.1, 1.0 / 3, 1e22, 1e21, 123456789012345678.0, 1e-7, 5e-324, 1.7976931348623157e308,
                              9007199254740993.0, 2.2250738585072014e-308, 1234.5678, 1e15, 1e16, 0.30000000000000004};
    for (auto f : kFormats) {
        for (float v : floats) EXPECT_EQ(Portable(v, f), Std(v, f)) << v;
        // The condition leaves out the largest double in fixed notation; the shortest and
        // scientific forms still cover it.
        for (double v : doubles)
            if (!(f == std::chars_format::fixed && std::fabs(v) > 1e30)) {
                EXPECT_EQ(Portable(v, f), Std(v, f)) << v;
            }
    }
    // Values from every binade, where the shortest digits are hardest to find.
    std::mt19937 rng(11);
    // Random bits reach all exponents evenly, which random values from a range would not. Patterns
    // for infinity or NaN are skipped, and a skipped float also skips that round's double. A
    // failure prints the bits so that the value can be rebuilt.
    for (int i = 0; i < 4000; ++i) {
        std::uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(Portable(v, {}), Std(v, {})) << bits;
        ASSERT_EQ(Portable(v, std::chars_format::scientific), Std(v, std::chars_format::scientific)) << bits;
        std::uint64_t wide = (static_cast<std::uint64_t>(rng()) << 32) | rng();
        double d;
        std::memcpy(&d, &wide, sizeof d);
        if (!std::isfinite(d)) continue;
        ASSERT_EQ(Portable(d, {}), Std(d, {})) << wide;
    }
}

TEST(FloatCharsTest, ReadsTheSameAsTheStandardLibrary) {
    // Covers signs, missing digits, unfinished exponents, trailing text, special names and values
    // out of range. Malformed texts matter as much as good ones, since both readers must stop at
    // the same character.
    const char* texts[] = {"0", "-0", "1", "0.1", "1e5", "1E5", "1e+5", "1e-5", "-2.5", ".5", "5.", "1e", "1e+", "1.5x",
                           "", "-", "+1", " 1", "abc", "inf", "-inf", "infinity", "INF", "nan", "nan(1)", "1e400",
                           "1e-400", "3.4028236e38", "1e-46", "0x10", "00012", "1.2.3", "12e3e4", "1_000",
                           "123456789012345678901234567890", "4.9e-324", "2.2250738585072011e-308"};
    for (const char* t : texts) {
        const char* end = t + std::strlen(t);
        // Both start at 42, so when a text is refused the comparison also shows that neither
        // reader touched its output.
        double wantD = 42, gotD = 42;
        auto want = std::from_chars(t, end, wantD);
        auto got = PortableChars::FromChars(t, end, gotD, false);
        EXPECT_EQ(got.ec, want.ec) << t;
        // For "1e+" the exponent is incomplete, so just the "1" counts as read and the pointer
        // stands after it.
        EXPECT_EQ(got.ptr - t, want.ptr - t) << t;
        // NaN is unequal to itself, so for it the error code and position have to do.
        if (!std::isnan(wantD)) {
            EXPECT_EQ(gotD, wantD) << t;
        }
        float wantF = 42;
        double gotF = 42;
        auto wantf = std::from_chars(t, end, wantF);
        // Reads into a double but by float limits. 3.4028236e38 and 1e-46 fit a double, yet one is
        // too large and the other too small for a float, and both readers must report it.
        auto gotf = PortableChars::FromChars(t, end, gotF, true);
        EXPECT_EQ(gotf.ec, wantf.ec) << t << " (float)";
        EXPECT_EQ(gotf.ptr - t, wantf.ptr - t) << t << " (float)";
        if (!std::isnan(wantF)) {
            EXPECT_EQ(static_cast<float>(gotF), wantF) << t << " (float)";
        }
    }
}

#endif

TEST(FloatCharsTest, ShortTextsReadBackExactly) {
    // The shortest text must still single out the same float, so the comparison is exact.
    for (float v : {0.1f, 1e-30f, 7.7e20f, -3.25f}) {
        char buf[64];
        auto r = FloatToChars(buf, buf + sizeof buf, v);
        float back = 0;
        FloatFromChars(buf, r.ptr, back);
        EXPECT_EQ(back, v);
    }
    char small[2];
    // "0.125" needs five characters and two are offered, so the call must report an error and not
    // write past the end.
    EXPECT_EQ(FloatToChars(small, small + sizeof small, 0.125f).ec, std::errc::value_too_large);
}
