/*
 * Checks the dialog's number helpers and its settings file reader and writer. format_double must
 * give printf %g text with six significant digits, leading_double must read a leading number as
 * strtod does, and cut_to_int must turn any double into an int with nothing left undefined. The
 * reader makes one key/value pair of each non-blank line, split at its first colon, and gives an
 * empty map for a missing file or one that cannot be text. Every file test runs in its own
 * TemporaryWorkingDirectory, so the relative ".korvelrc" names a file in a fresh folder.
 */
#include <QMap>
#include <QString>

#include <clocale>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "dialog/settings_file.h"
#include "dialog_test_support.h"

namespace {

TEST(SettingsNumbers, DoublesAreWrittenAsPrintfG)
{
    struct Case {
        double value;
        const char* text;
    };
    // At six significant digits 999999.5 rounds to 1000000, whose exponent 6 reaches the
    // precision, so it is written "1e+06", while 999999.4 stays "999999". 0.00001 has exponent -5,
    // below -4, so it also takes exponent form. 0.1 + 0.2 is slightly above 0.3 but rounds to
    // "0.3".
    const Case cases[] = {
        {0, "0"},
        {20, "20"},
        {20.5, "20.5"},
        {-3, "-3"},
        {0.1 + 0.2, "0.3"},
        {20.123456, "20.1235"},
        {123456, "123456"},
        {999999.4, "999999"},
        {999999.5, "1e+06"},
        {1e6, "1e+06"},
        {1234567, "1.23457e+06"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_double(c.value).toStdString(), c.text) << c.value;
}

TEST(SettingsNumbers, LeadingNumberIsReadLikeStrtod)
{
    struct Case {
        const char* text;
        double value;
    };
    // Blanks and tabs before the number are skipped and reading stops at the first character that
    // cannot continue it. So "1,5" gives 1 because only the full stop is a decimal point, and text
    // with no leading number ("x1", "", " ") gives 0.
    const Case cases[] = {
        {"20.5", 20.5}, {" \t7", 7},   {"2.5x", 2.5}, {"-3e2", -300}, {"+4", 4},
        {"1,5", 1},     {".5", 0.5},   {"x1", 0},     {"", 0},        {" ", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leading_double(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(SettingsNumbers, CuttingToIntIsDefinedForEveryDouble)
{
    struct Case {
        double value;
        int cut;
    };
    // Cutting goes toward zero, so -2.7 gives -2 and -0.5 gives 0. Values beyond the int range,
    // infinity included, saturate at INT_MAX or INT_MIN, and NaN gives 0.
    const Case cases[] = {
        {25.5, 25},
        {-2.7, -2},
        {-0.5, 0},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut_to_int(c.value), c.cut) << c.value;
}

// The settings file must use a full stop even when the process runs with a
// locale whose decimal point is a comma.
TEST(SettingsNumbers, CommaLocaleDoesNotChangeTheFormat)
{
    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next call. If the German locale is missing, the skip leaves the locale
    // unchanged, so nothing needs restoring.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const QString written = format_double(20.5);
    const double read = leading_double(QStringLiteral("20.5"));
    // Both results are taken first and the locale is restored before any check, so the tests that
    // follow still run in the previous locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(written, "20.5");
    EXPECT_EQ(read, 20.5);
}

using Map = QMap<QString, QString>;

TEST(SettingsReader, MissingFileGivesNoSettings)
{
    TemporaryWorkingDirectory dir;
    EXPECT_TRUE(read_settings_file(QStringLiteral(".korvelrc")).isEmpty());
}

TEST(SettingsReader, SplitsLinesIntoKeysAndValues)
{
    struct Case {
        const char* name;
        QByteArray content;
        Map expected;
    };
    // The UTF-16 content is given its length of 26 bytes because its NUL bytes would otherwise end
    // the literal. In the last case "[b]:" plus (1 << 20) - 4 x's makes a line of exactly 1 MiB,
    // which must still be read. The next test adds four bytes to make one over the limit.
    const Case cases[] = {
        {"later of two equal keys wins", "[NInputs]:3\n[NInputs]:4\n", {{"[NInputs]", "4"}}},
        {"leading blanks belong to the first line's key only",
         "  [NInputs]:3\n  \t[NOutputs]:4\n",
         {{"  [NInputs]", "3"}, {"[NOutputs]", "4"}}},
        {"carriage returns before line feeds are dropped", "[a]:1\r\n[b]:x y \r\n",
         {{"[a]", "1"}, {"[b]", "x y "}}},
        {"blank lines vanish, last line needs no line feed", "\n\n[a]:1\n\n \n[b]:2",
         {{"[a]", "1"}, {"[b]", "2"}}},
        {"a line without a colon is both key and value", "hello world\n",
         {{"hello world", "hello world"}}},
        {"only the first colon separates", "[genfile]:C:/x:y\n", {{"[genfile]", "C:/x:y"}}},
        {"empty key and empty value", ":v\n[k]:\n", {{"", "v"}, {"[k]", ""}}},
        {"inner and trailing blanks stay", "a b: c \n", {{"a b", " c "}}},
        {"a lone carriage return ends a line, as old Mac editors end them",
         "[a]:1\r[b]:x y \r\r  [c]:2\r",
         {{"[a]", "1"}, {"[b]", "x y "}, {"[c]", "2"}}},
        {"UTF-16 with its byte order mark and lone carriage returns",
         QByteArray("\xFF\xFE[\0a\0]\0:\0" "1\0\r\0[\0b\0]\0:\0\xE9\0\r\0", 26),
         {{"[a]", "1"}, {"[b]", QString(QChar(0xE9))}}},
        {"a line of 1 MiB", "[a]:1\n[b]:" + QByteArray((1 << 20) - 4, 'x'),
         {{"[a]", "1"}, {"[b]", QString((1 << 20) - 4, QChar(u'x'))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryWorkingDirectory dir;
        TemporaryWorkingDirectory::writeFile(".korvelrc", c.content);
        EXPECT_EQ(read_settings_file(QStringLiteral(".korvelrc")), c.expected);
    }
}

// Such a file is passed over as one that cannot be read: the dialog starts
// with its defaults and shows no box.
TEST(SettingsReader, AFileNoTextFileCouldBeGivesNoSettings)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The UTF-16 text is a 2-byte mark plus 11 two-byte units, and the UTF-32 text is a 4-byte
    // big-endian mark plus 5 four-byte units, 24 bytes each. Chopping one or two bytes leaves a
    // partial character. The stray case adds a whole line-feed unit and then a single byte.
    const QByteArray utf16 = QByteArray("\xFF\xFE[\0a\0]\0:\0" "1\0\n\0[\0b\0]\0:\0" "2\0", 24);
    const QByteArray utf32 = QByteArray("\0\0\xFE\xFF\0\0\0[\0\0\0a\0\0\0]\0\0\0:\0\0\0" "1", 24);
    const Case cases[] = {
        {"a NUL in a value", QByteArray("[a]:1\n[b]:2\0\n", 13)},
        {"a NUL in a later line of blanks", QByteArray("[a]:1\n \0\n", 9)},
        {"a line over 1 MiB", "[a]:1\n[b]:" + QByteArray(1 << 20, 'x') + "\n[c]:3\n"},
        {"UTF-16 cut inside its last character", utf16.chopped(1)},
        {"UTF-16 with a stray byte after its last line end", utf16 + QByteArray("\n\0[", 3)},
        {"UTF-32 cut inside its last character", utf32.chopped(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryWorkingDirectory dir;
        TemporaryWorkingDirectory::writeFile(".korvelrc", c.content);
        EXPECT_EQ(read_settings_file(QStringLiteral(".korvelrc")), Map());
    }
    // Whole, the same UTF-16 file reads.
    TemporaryWorkingDirectory dir;
    TemporaryWorkingDirectory::writeFile(".korvelrc", utf16);
    // The map is put in parentheses because its inner commas would otherwise split the macro's
    // arguments.
    EXPECT_EQ(read_settings_file(QStringLiteral(".korvelrc")), (Map{{"[a]", "1"}, {"[b]", "2"}}));
}

TEST(SettingsWriter, WritesKeyColonValueLines)
{
    TemporaryWorkingDirectory dir;
    // The old content is longer than the new, so any leftover bytes would show that the file was
    // not truncated.
    TemporaryWorkingDirectory::writeFile(".korvelrc", "old content that is much longer\n");
    ASSERT_TRUE(write_settings_file(".korvelrc", {{"[a]", "1"}, {"[b]", ""}, {"[c]", "x:y z"}}));
    EXPECT_EQ(TemporaryWorkingDirectory::readFile(".korvelrc"), "[a]:1\n[b]:\n[c]:x:y z\n");
}

TEST(SettingsWriter, UnwritableFileIsReportedAndLeftAlone)
{
    TemporaryWorkingDirectory dir;
    QDir().mkdir("directory");
    // A folder cannot be opened as a file, and a file in a folder that does not exist cannot be
    // created. Both must give false.
    EXPECT_FALSE(write_settings_file("directory", {{"[a]", "1"}}));
    EXPECT_FALSE(write_settings_file("missing/.korvelrc", {{"[a]", "1"}}));
}

} // namespace
