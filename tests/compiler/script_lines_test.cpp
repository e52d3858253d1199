#include "compiler/script_lines.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTextStream>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace {

// The lines that the reader delivers, and why it refused the script named
// "script" when it did.
std::vector<std::pair<QString, int>> readAll(const QByteArray& bytes, QString* refusal = nullptr)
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
    if (refusal)
        *refusal = reader.refusal(QStringLiteral("script"));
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

// The text with every carriage return that no line feed follows made a line
// feed: a lone carriage return ends a line, which a text stream's readLine
// does not know.
QByteArray loneCarriageReturnsAsLineFeeds(QByteArray bytes)
{
    for (qsizetype k = 0; k < bytes.size(); ++k)
        if (bytes[k] == '\r' && (k + 1 == bytes.size() || bytes[k + 1] != '\n'))
            bytes[k] = '\n';
    return bytes;
}

std::vector<QString> linesOnly(const QByteArray& bytes, QString* refusal = nullptr)
{
    std::vector<QString> lines;
    for (const auto& [line, number] : readAll(bytes, refusal))
        lines.push_back(line);
    return lines;
}

// What the reader must deliver of a stream's lines: those before the first
// one that holds a NUL, where it stops and refuses the script.
std::vector<QString> beforeTheFirstNul(std::vector<QString> lines, bool& nul)
{
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const QString& line) { return line.contains(QChar(0)); });
    nul = at != lines.end();
    lines.erase(at, lines.end());
    return lines;
}

TEST(ScriptLines, ReadsValidUtf8AsReadLineWithSkipWhiteSpaceDoes)
{
    // Blanks, line ends of every kind, the white space of other scripts,
    // letters of one to four bytes, NUL, and the byte order mark, which a
    // stream passes over only at the start; a lone carriage return ends a
    // line as a line feed does. A NUL ends the reading with a refusal
    // that names its line. Not the next-line control
    // U+0085, which the toolkit's skipWhiteSpace skips but a script's white
    // space does not include (see below).
    const std::vector<QByteArray> pieces = { " ", "\t", "\r", "\n", "\r\n", "\v", "\f", "A", ":", "o>1",
                                             "\xC2\xA0", "\xE2\x80\xA8", "\xE3\x80\x80", "\xC3\xA9",
                                             "\xE5\x90\x8D", "\xF0\x9F\x98\x80", QByteArray("\0", 1),
                                             "\xEF\xBB\xBF" };
    std::mt19937 random(7);
    for (int k = 0; k < 20000; ++k) {
        QByteArray bytes;
        const int length = int(random() % 12);
        for (int p = 0; p < length; ++p)
            bytes += pieces[random() % pieces.size()];
        const QByteArray lineFeeds = loneCarriageReturnsAsLineFeeds(bytes);
        bool nul = false;
        QString refusal;
        ASSERT_EQ(linesOnly(bytes, &refusal), beforeTheFirstNul(readWithSkipWhiteSpace(lineFeeds), nul))
            << bytes.toPercentEncoding().toStdString();
        ASSERT_EQ(refusal.contains(QStringLiteral("holds a NUL byte")), nul) << refusal.toStdString();
        ASSERT_EQ(refusal.isEmpty(), !nul) << refusal.toStdString();
        // The same text saved in UTF-16 or UTF-32 with its byte order mark.
        // UTF-16 LE's mark followed by a NUL is UTF-32 LE's mark.
        const QStringConverter::Encoding encodings[] = {
            QString::fromUtf8(bytes).startsWith(QChar(0)) ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
            QStringConverter::Utf16BE, QStringConverter::Utf32LE, QStringConverter::Utf32BE };
        const auto encoding = encodings[k % 4];
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        QStringEncoder lineFeedEncoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray wide = encoder.encode(QString::fromUtf8(bytes));
        ASSERT_EQ(linesOnly(wide, &refusal),
                  beforeTheFirstNul(readWithSkipWhiteSpace(lineFeedEncoder.encode(QString::fromUtf8(lineFeeds))), nul))
            << bytes.toPercentEncoding().toStdString();
        ASSERT_EQ(refusal.isEmpty(), !nul) << refusal.toStdString();
    }
}

TEST(ScriptLines, LinesThatAreNoUtf8ReadAsLatin1)
{
    // Each line is decoded before the white space before it is dropped, so
    // a Latin-1 no-break space (A0) is white space and a Latin-1 next-line
    // control (85) is not.
    const std::vector<std::pair<QByteArray, std::vector<std::pair<QString, int>>>> cases = {
        { "Caf\xE9:o>1\nCaf\xE8:o>2\n", { { u"Caf\u00E9:o>1"_qs, 1 }, { u"Caf\u00E8:o>2"_qs, 2 } } },
        { "Caf\xC3\xA9\nCaf\xE9\n", { { u"Caf\u00E9"_qs, 1 }, { u"Caf\u00E9"_qs, 2 } } },
        { "\xEF\xBB\xBF" "Caf\xE9\r\n", { { u"Caf\u00E9"_qs, 1 } } },
        { "A\n\xA0\xA0" "B\xFF\n", { { "A", 1 }, { u"B\u00FF"_qs, 2 } } },
        { "A\n\x85" "B\xFF", { { "A", 1 }, { u"\u0085B\u00FF"_qs, 2 } } },
        // Partly valid, an encoded surrogate, an overlong slash, a sequence
        // cut short by the line end: each line whole as Latin-1.
        { "\xC3\xA9\xE9\r\n\xED\xA0\x80\n\xC0\xAF\n\xE5\x90\n\xE5\x90\x8D\r",
          { { u"\u00C3\u00A9\u00E9"_qs, 1 },
            { u"\u00ED\u00A0\u0080"_qs, 2 },
            { u"\u00C0\u00AF"_qs, 3 },
            { u"\u00E5\u0090"_qs, 4 },
            { u"\u540D"_qs, 5 } } },
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        EXPECT_EQ(readAll(bytes), expected);
    }
}

TEST(ScriptLines, DecodesAsUtf8ExactlyTheLinesThatAreValidUtf8)
{
    // Random bytes, mostly above 127, and a line that opens with a byte
    // order mark, which stays a character of the line.
    std::vector<QByteArray> lines = { "\xEF\xBB\xBF==!", "\xEF\xBB\xBF\xE9" };
    std::mt19937 random(11);
    for (int k = 0; k < 20000; ++k) {
        QByteArray bytes;
        const int length = int(random() % 6);
        for (int p = 0; p < length; ++p)
            bytes += char(random() % 4 == 0 ? random() % 128 : 128 + random() % 128);
        lines.push_back(bytes);
    }
    for (const QByteArray& bytes : lines) {
        // fromUtf8 would drop an opening byte order mark; behind a letter it
        // cannot.
        const QString expected =
            bytes.isValidUtf8() ? QString::fromUtf8('A' + bytes).mid(1) : QString::fromLatin1(bytes);
        ASSERT_EQ(decodeScriptLine(bytes), expected) << bytes.toPercentEncoding().toStdString();
    }
}

TEST(ScriptLines, WideFilesKeepPairsThatAChunkSplitsAndMarkLoneSurrogates)
{
    // The reader takes 64 KiB at a time: after the mark and 32766 letters,
    // a pair of surrogates stands across the first chunk's end.
    const QString letters(32766, u'A');
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QByteArray bytes = utf16.encode(letters + smiley + QStringLiteral("\r"));
    // Lone surrogates, which no encoder writes.
    bytes += QByteArray("\x00\xDC", 2) + utf16.encode(QStringLiteral("B\r\nC")) + QByteArray("\x00\xD8", 2);
    const std::vector<std::pair<QString, int>> expected = {
        { letters + smiley, 1 }, { QString(QChar::ReplacementCharacter) + QStringLiteral("B"), 2 },
        { QStringLiteral("C") + QChar::ReplacementCharacter, 3 } };
    EXPECT_EQ(readAll(bytes), expected);
}

TEST(ScriptLines, RefusesAScriptThatNoTextFileCouldBeAndStopsThere)
{
    const QByteArray mebibyte(1 << 20, 'x');
    // Each with its byte order mark, which an encoder writes once only.
    const auto utf16 = [](const QString& text) {
        return QByteArray(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text));
    };
    const auto utf32 = [](const QString& text) {
        return QByteArray(QStringEncoder(QStringConverter::Utf32BE, QStringConverter::Flag::WriteBom).encode(text));
    };
    const QByteArray counted = utf16(QStringLiteral("A:o>1;3"));
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<std::pair<QString, int>> lines;  // delivered before the refusal
        const char* refusal;                         // empty: read to its end
    };
    const std::vector<Case> cases = {
        { "NUL inside a name", QByteArray("A:o==1\n\nA\0x:o==1\nB:o>1\n", 23), { { "A:o==1", 1 } },
          "The scriptfile \"script\" is not a text file: line 3 holds a NUL byte." },
        { "NUL after a lone carriage return", QByteArray("A\r\0", 3), { { "A", 1 } }, "line 2 holds a NUL byte" },
        { "NUL in a UTF-16 script", utf16(QStringLiteral("A\n") + QChar(0) + QStringLiteral("B")), { { "A", 1 } },
          "line 2 holds a NUL byte" },
        { "a line of 1 MiB", "A\n" + mebibyte + "\nB", { { "A", 1 }, { QString::fromLatin1(mebibyte), 2 }, { "B", 3 } },
          "" },
        { "a line of 1 MiB and a byte", "A\n" + mebibyte + "x\nB", { { "A", 1 } },
          "Line 2 of the scriptfile \"script\" is longer than 1 MiB, the most that a line may hold." },
        { "white space of 1 MiB and a byte", "A\n\t" + QByteArray(1 << 20, ' '), { { "A", 1 } },
          "Line 2 of the scriptfile" },
        // The count 3 cut in half would read as no count, which counts 1.
        { "UTF-16 cut inside its last character", counted.chopped(1), {},
          "The scriptfile \"script\" is cut off: it ends with part of a UTF-16 character." },
        { "UTF-16 with a stray byte after its last line end", utf16(QStringLiteral("A:o>1;3\r\n")) + "B",
          { { "A:o>1;3", 1 } }, "ends with part of a UTF-16 character" },
        { "UTF-32 cut inside its last character", utf32(QStringLiteral("A\nB")).chopped(3), { { "A", 1 } },
          "ends with part of a UTF-32 character" },
        { "UTF-32 holding a whole UTF-16 pair but no whole character",
          utf32(QStringLiteral("A\n")) + QByteArray(2, 0), { { "A", 1 } }, "ends with part of a UTF-32 character" },
        // kept: a lone surrogate reads as U+FFFD, the half of a pair at the
        // end too.
        { "UTF-16 ending in half a pair", counted + QByteArray("\x3D\xD8", 2),
          { { QStringLiteral("A:o>1;3") + QChar::ReplacementCharacter, 1 } }, "" },
        { "a Latin-1 script of an odd length", "Caf\xE9", { { u"Caf\u00E9"_qs, 1 } }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        EXPECT_EQ(readAll(c.bytes, &refusal), c.lines);
        if (*c.refusal)
            EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
}

TEST(ScriptLines, CountsTheFilesLines)
{
    const auto lines = readAll("  first\n\n \t\nsecond\r\n\r\n   third\rstill third\n");
    const std::vector<std::pair<QString, int>> expected = {
        { "  first", 1 }, { "second", 4 }, { "third", 6 }, { "still third", 7 } };
    EXPECT_EQ(lines, expected);

    // Saved with lone carriage returns, as old Mac editors end lines.
    const auto oldMac = readAll("A:o>1;1\r\r  B:o>2\rC:i==1;2\r");
    const std::vector<std::pair<QString, int>> expectedOldMac = {
        { "A:o>1;1", 1 }, { "B:o>2", 3 }, { "C:i==1;2", 4 } };
    EXPECT_EQ(oldMac, expectedOldMac);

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
