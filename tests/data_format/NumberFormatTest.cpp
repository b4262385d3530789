/*
 * Pins down the text that numbers and composite strings turn into, down to rounding, sign and
 * separators. The case tables pass the invariant culture explicitly, so they hold whatever culture
 * is current, while the separator test swaps the current culture for its own scope. Malformed
 * specifiers and placeholders must surface as FormatError, and TryFormat must turn the same
 * failures into an empty optional.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/format/NumberFormat.h"

using namespace Default;

namespace {
// The destructor runs even when a fatal assertion returns early, so later tests do not inherit
// these separators. It resets the culture instead of restoring the one set before, so an inner
// guard would also undo an outer one.
class CultureGuard {
public:
    explicit CultureGuard(const NumberCulture& c) { NumberCulture::SetCurrent(c); }
    ~CultureGuard() { NumberCulture::ResetCurrent(); }
};
}  // namespace

// G turns to exponent form once the rounded exponent reaches the precision or drops to -5: with
// G3, 999.5 rounds to 1000 and prints 1E+03, while 0.0001234 keeps plain digits. Halves round away
// from zero on the shortest decimal form, so 1.005 with F2 gives 1.01 although its binary value
// lies just below the half. A negative that rounds to zero loses its sign.
TEST(NumberFormat, StandardFormatsOfDoublesWriteWhatDotNetWrites) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {0, "G3", "0"},
        {5, "G3", "5"},
        {12.34, "G3", "12.3"},
        {0.5, "G3", "0.5"},
        {99.99, "G3", "100"},
        {12.35, "G3", "12.4"},
        {-12.35, "G3", "-12.4"},
        {0.0001234, "G3", "0.000123"},
        {0.00001234, "G3", "1.23E-05"},
        {1234, "G3", "1.23E+03"},
        {999.5, "G3", "1E+03"},
        {1e300, "g3", "1e+300"},
        {-0.5, "G2", "-0.5"},
        {0.123, "G2", "0.12"},
        {2, "G2", "2"},
        {-0.00001, "G2", "-1E-05"},
        {0.1, "G", "0.1"},
        {1.0 / 3, "G", "0.3333333333333333"},
        {1e15, "G", "1E+15"},
        {123456789012345, "", "123456789012345"},
        {-60, "G", "-60"},
        {1234, "F0", "1234"},
        {9999.7, "F0", "10000"},
        {2.5, "F0", "3"},
        {-2.5, "F0", "-3"},
        {0.4, "F0", "0"},
        {-0.4, "F0", "0"},
        {1.005, "F2", "1.01"},
        {3, "F2", "3.00"},
        {0.001, "F2", "0.00"},
        {0.005, "F2", "0.01"},
        {12.5, "F", "12.50"},
        {123456789, "f1", "123456789.0"},
        {1234567, "N0", "1,234,567"},
        {1234.56, "N1", "1,234.6"},
        {-1234.5, "N0", "-1,235"},
        {999, "N0", "999"},
        {0.5, "N0", "1"},
        {1000, "N2", "1,000.00"},
        {0.25, "P0", "25 %"},
        {0.123, "P1", "12.3 %"},
        {1, "P", "100.00 %"},
        {-0.5, "P0", "-50 %"},
        {12345, "E2", "1.23E+004"},
        {0, "E1", "0.0E+000"},
        {0.00012, "e3", "1.200e-004"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ToString(c.value, c.format, NumberCulture::Invariant()), c.text)
            << c.value << " " << c.format;
}

TEST(NumberFormat, SinglesIntegersAndOtherArguments) {
    EXPECT_EQ(ToString(30.0f, "G"), "30");
    EXPECT_EQ(ToString(0.1f, "G"), "0.1");
    EXPECT_EQ(ToString(2.35f, "F1"), "2.4");  // the shortest form of the single, not its binary value
    // This value and 16777216 below share the exponent 7, but here the shortest form is a lone 1,
    // while the other needs all eight digits and stays plain.
    EXPECT_EQ(ToString(1e7f, "G"), "1E+07");
    EXPECT_EQ(ToString(16777216.0f, "G"), "16777216");
    EXPECT_EQ(ToString(7, "D3"), "007");
    EXPECT_EQ(ToString(-7, "D"), "-7");
    EXPECT_EQ(ToString(1234567, ""), "1234567");
    EXPECT_EQ(ToString(12345, "G3"), "1.23E+04");
    // The magnitude of INT64_MIN does not fit in int64_t, so code that simply negated the value
    // before grouping would overflow.
    EXPECT_EQ(ToString(std::int64_t{INT64_MIN}, "N0"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(ToString(5, "F1"), "5.0");
    EXPECT_EQ(ToString(FormatArg("text"), "F2"), "text");
    EXPECT_EQ(ToString(FormatArg(true)), "True");
    // Values that are not finite have no digits to round or group, so the specifier has no effect
    // on them.
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ToString(nan, "F0"), "NaN");
    EXPECT_EQ(ToString(inf, "N0"), "Infinity");
    EXPECT_EQ(ToString(-inf, "G3"), "-Infinity");
}

TEST(NumberFormat, UnknownSpecifiersAreErrors) {
    for (const char* f : {"Q", "F1000", "0.00", "#,##0", "G-1", "FF", "1"})
        EXPECT_THROW(ToString(1.5, f), FormatError) << f;
    // D is valid for integers, so the double argument is what makes this an error.
    EXPECT_THROW(ToString(1.5, "D2"), FormatError);
}

TEST(NumberFormat, TheCultureSettingChangesTheSeparators) {
    // The decimal separator comes first and the group separator second, as 1.234,5 shows.
    const NumberCulture comma{",", "."};
    CultureGuard guard(comma);
    EXPECT_EQ(ToString(1234.5, "N1"), "1.234,5");
    EXPECT_EQ(ToString(12.34, "G3"), "12,3");
    // A culture passed explicitly wins over the current one.
    EXPECT_EQ(ToString(1234.5, "N1", NumberCulture::Invariant()), "1,234.5");
    EXPECT_EQ(Format("{0:F1} / {1}", 2.25, 0.5), "2,3 / 0,5");
}

// A positive width pads on the left and a negative one on the right, and text longer than its
// width is kept whole. Arguments may be used repeatedly and in any order, and doubled braces print
// as single ones.
TEST(CompositeFormat, FillsPlaceholdersWithTheirFormats) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* text;
    } cases[] = {
        {"{0} {1} {2:G} {3}", {"1.5a", "per", 30.0f, "sec"}, "1.5a per 30 sec"},
        {"Time {0:F0} before sync", {1700000000.6}, "Time 1700000001 before sync"},
        {"{0:N1} {1} -> {2:N1} {3}", {7200.0 / 3600, "h", 12345.67, "h"}, "2.0 h -> 12,345.7 h"},
        {"{0}{1:G2} {2}", {"", -0.5, "sec"}, "-0.5 sec"},
        {"{0}{1:G2}/{2}", {"+", 2.0, "min"}, "+2/min"},
        {"X{0:F0}", {2.5}, "X3"},
        {"{0} {1}/{2}", {"CASHES", 2, 6}, "CASHES 2/6"},
        {"{{0}} is {0}", {1}, "{0} is 1"},
        {"[{0,5}][{0,-5}][{1,3}]", {42, "long text"}, "[   42][42   ][long text]"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"no placeholders", {}, "no placeholders"},
        {"{0:P0}", {0.75}, "75 %"},
        {"Уровень {0}", {5}, "Уровень 5"},
    };
    for (auto& c : cases)
        EXPECT_EQ(FormatComposite(c.format, c.args, NumberCulture::Invariant()), c.text) << c.format;
}

TEST(CompositeFormat, BrokenFormatsAreErrorsNotCrashes) {
    const std::vector<FormatArg> one{1};
    // Two of these look well formed: {1} points past the single argument, and {0:Q} fails in the
    // number specifier.
    for (const char* f :
         {"{", "}", "{1}", "{a}", "{0:Q}", "{0", "{0,}", "{0,x}", "x}y", "{99999999999}", "{-1}"}) {
        EXPECT_THROW(FormatComposite(f, one), FormatError) << f;
        EXPECT_FALSE(TryFormat(f, one).has_value()) << f;
    }
    EXPECT_EQ(TryFormat("{0}", one), "1");
}
