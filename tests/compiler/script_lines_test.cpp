#include "compiler/script_lines.h"

#include <QBuffer>
#include <QTextStream>
#include <gtest/gtest.h>
#include <random>

namespace {

std::vector<std::pair<QString, int>> readAll(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ScriptLineReader reader(&buffer);
    std::vector<std::pair<QString, int>> lines;
    QString line;
    int number = 0;
    while (reader.next(line, number))
        lines.emplace_back(line, number);
    return lines;
}

// What readLine followed by skipWhiteSpace delivers, the reading that the
// line reader must reproduce.
std::vector<QString> readWithSkipWhiteSpace(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QTextStream stream(&buffer);
    std::vector<QString> lines;
    for (;;) {
        const QString line = stream.readLine();
        if (line.isNull())
            break;
        lines.push_back(line);
        stream.skipWhiteSpace();
    }
    return lines;
}

TEST(ScriptLines, ReadsAsReadLineWithSkipWhiteSpaceDoes)
{
    // Blanks, line ends of every kind, and the white space of other scripts.
    // Not the next-line control U+0085, which the toolkit's skipWhiteSpace
    // skips but a script's white space does not include (see below).
    const std::vector<QByteArray> pieces = { " ", "\t", "\r", "\n", "\r\n", "\v", "\f", "A", ":", "o>1",
                                             "\xC2\xA0", "\xE2\x80\xA8", "\xE3\x80\x80", "\xC3\xA9" };
    std::mt19937 random(7);
    for (int k = 0; k < 20000; ++k) {
        QByteArray bytes;
        const int length = int(random() % 12);
        for (int p = 0; p < length; ++p)
            bytes += pieces[random() % pieces.size()];
        std::vector<QString> got;
        for (const auto& [line, number] : readAll(bytes))
            got.push_back(line);
        ASSERT_EQ(got, readWithSkipWhiteSpace(bytes)) << bytes.toPercentEncoding().toStdString();
    }
}

TEST(ScriptLines, CountsTheFilesLines)
{
    const auto lines = readAll("  first\n\n \t\nsecond\r\n\r\n   third\rstill third\n");
    const std::vector<std::pair<QString, int>> expected = {
        { "  first", 1 }, { "second", 4 }, { "third\rstill third", 6 } };
    EXPECT_EQ(lines, expected);

    const auto leadingEmpty = readAll("\n\nA:o>1");
    const std::vector<std::pair<QString, int>> expectedLeadingEmpty = { { "", 1 }, { "A:o>1", 3 } };
    EXPECT_EQ(leadingEmpty, expectedLeadingEmpty);
}

TEST(ScriptLines, WhiteSpaceIsSeparatorsAndTheCodesNineToThirteenOnly)
{
    // U+0085 (next line) is a control character, U+200B (zero-width space)
    // a format character: neither is skipped before a line.
    const std::vector<std::pair<QByteArray, std::vector<std::pair<QString, int>>>> cases = {
        { "A\n\xC2\x85" "B:o>1\n", { { "A", 1 }, { u"\u0085B:o>1"_qs, 2 } } },
        { "A\n\xC2\x85\nB", { { "A", 1 }, { u"\u0085"_qs, 2 }, { "B", 3 } } },
        { "A\n \xE2\x80\x8B" "B", { { "A", 1 }, { u"\u200BB"_qs, 2 } } },
        { "A\n\xE2\x80\xA9\xC2\xA0\x0B" "B", { { "A", 1 }, { "B", 2 } } },
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        EXPECT_EQ(readAll(bytes), expected);
    }
}

struct CutCase {
    const char* line;
    const char* name;
    const char* condition;
    const char* countText;
};

TEST(ScriptLines, CutsAtTheFirstColonAndTheFirstSemicolon)
{
    const std::vector<CutCase> cases = {
        { "Max:o>1;1", "Max", "o>1", "1" },
        { "Max:o>2", "Max", "o>2", "Max:o>2" },
        { "o>1;2", "o>1;2", "o>1", "2" },
        { "A;2:o>1", "A;2", "o>1", "2:o>1" },
        { "A:o>1;2;3", "A", "o>1", "2;3" },
        { ":o>1;", "", "o>1", "" },
        { "A:b:c;d", "A", "b:c", "d" },
        { "  Max :  o>1 ; 3 ", "  Max ", "  o>1 ", " 3 " },
        { "plain", "plain", "plain", "plain" },
        { ";", ";", "", "" },
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptClause clause = cutClause(c.line);
        EXPECT_EQ(clause.name, c.name);
        EXPECT_EQ(clause.condition, c.condition);
        EXPECT_EQ(clause.countText, c.countText);
    }
}

TEST(ScriptLines, CountsBelowOneOrUnreadableCountOne)
{
    const std::vector<std::pair<const char*, int>> cases = {
        { "", 1 }, { "0", 1 }, { "-4", 1 }, { "2x", 1 }, { "2;3", 1 }, { "2147483648", 1 },
        { "3", 3 }, { " 3", 3 }, { "+3", 3 }, { "2147483647", 2147483647 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(readCount(text), expected) << text;
}

} // namespace
