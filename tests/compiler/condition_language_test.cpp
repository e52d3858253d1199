/*
 * Checks the condition language against a table of texts, each paired with the predicate it must
 * decide. Every case is asked of three readers: the slow oracle, a CompiledCondition and
 * QuorrinRun::evaluate, over every pair of a small grid. Other tests pin the top-level search that
 * splitting rests on, the plain substring test, the optional nesting limit of compile, and what a
 * second compile leaves behind. Each test builds its own readers, so no state passes between
 * tests.
 */
#include "compiler/compiled_condition.h"
#include "compiler/quorrinrun.h"
#include "condition_oracle.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// One table entry: the text, kept as UTF-16 so that characters outside Latin-1 can be written, and
// the predicate over input and output that must hold exactly where the condition holds.
struct ConditionCase {
    const char16_t* condition;
    std::function<bool(int i, int o)> expected;
};

// Every case is asked for a grid that includes numbers below 1, where the
// conditions' comparisons with 0 and negative numbers show.
constexpr int gridLow = -1;
// With gridLow this gives 6 values per side, so 36 pairs per case.
constexpr int gridHigh = 4;

const std::vector<ConditionCase>& languageCases()
{
    // Built once, on the first call. Many expectations follow from splitting at the first
    // top-level operator: "o>1->" splits at "->" into "o>1" and an empty right side, which decides
    // false, so the whole is !(o>1) || false, that is o <= 1.
    static const std::vector<ConditionCase> cases = {
        // Texts without an operator, and empty operands.
        { u"", [](int, int) { return false; } },
        { u"   ", [](int, int) { return false; } },
        { u"i", [](int, int) { return false; } },
        { u"o", [](int, int) { return false; } },
        { u"2", [](int, int) { return false; } },
        { u"o>1 &", [](int, int) { return false; } },
        { u"|o>1", [](int, int o) { return o > 1; } },
        { u"->o>1", [](int, int) { return true; } },
        { u"o>1->", [](int, int o) { return o <= 1; } },
        { u"!", [](int, int) { return true; } },
        { u"o>2 !", [](int, int) { return true; } },
        // Letters on the left of a comparison.
        { u"in>1", [](int i, int) { return i > 1; } },
        { u"input>1", [](int i, int) { return i > 1; } },
        { u"out>1", [](int, int o) { return o > 1; } },
        { u"output>1", [](int, int o) { return o > 1; } },
        { u"pos>1", [](int, int o) { return o > 1; } },
        { u"io>1", [](int, int o) { return o > 1; } },
        { u"oi>1", [](int, int o) { return o > 1; } },
        { u"I>1", [](int, int) { return false; } },
        { u"x>0", [](int, int) { return false; } },
        { u"1<o", [](int, int) { return false; } },
        { u"x<1", [](int, int) { return true; } },
        { u"i==o", [](int i, int) { return i == 0; } },
        // Numbers on the right.
        { u"o> 1", [](int, int o) { return o > 1; } },
        { u"o>+1", [](int, int o) { return o > 1; } },
        { u"o>-1", [](int, int o) { return o > -1; } },
        { u"o>- 1", [](int, int o) { return o > 0; } },
        { u"o>1x", [](int, int o) { return o > 0; } },
        { u"o>0x1", [](int, int o) { return o > 0; } },
        { u"o>1)", [](int, int o) { return o > 0; } },
        { u"o<2147483647", [](int, int o) { return o < 2147483647; } },
        { u"o<2147483648", [](int, int o) { return o < 0; } },
        { u"o<-2147483648", [](int, int) { return false; } },
        { u"o>-2147483649", [](int, int o) { return o > 0; } },
        { u"i>=000000000000000000002", [](int i, int) { return i >= 2; } },
        { u"o>\u0661", [](int, int o) { return o > 1; } },         // Arabic-Indic one
        { u"o<\uFF12", [](int, int o) { return o < 2; } },         // fullwidth two
        { u"o>\U0001D7D0", [](int, int o) { return o > 0; } },     // surrogates, no digits
        { u"o>\u00A01\u2028", [](int, int o) { return o > 1; } },  // no-break space, line separator
        { u"o>\t1\r\n", [](int, int o) { return o > 1; } },
        { u"o>\u00851", [](int, int o) { return o > 0; } },        // NEL is no white space here
        { u"o>\u00B2", [](int, int o) { return o > 0; } },         // superscript two is no decimal digit
        // Operators outside the language, and the order of the comparisons.
        { u"o=2", [](int, int) { return false; } },
        { u"o=>2", [](int, int o) { return o > 2; } },
        { u"o<>2", [](int, int o) { return o > 2; } },
        { u"o=<2", [](int, int o) { return o < 2; } },
        { u"o > = 2", [](int, int o) { return o > 0; } },
        { u"o>=2", [](int, int o) { return o >= 2; } },
        { u"o<2>1", [](int, int o) { return o > 1; } },
        { u"o!==2", [](int, int o) { return o == 2; } },
        // Doubled connectives.
        { u"i==1 || o==1", [](int i, int o) { return i == 1 || o == 1; } },
        { u"i==1 && o==1", [](int, int) { return false; } },
        { u"i==1 | o==2 && o==2", [](int i, int) { return i == 1; } },
        // Negation.
        { u"o!=1", [](int, int o) { return o != 1; } },
        { u"!o==1", [](int, int o) { return o != 1; } },
        { u"!!o==1", [](int, int o) { return o == 1; } },
        { u"x!o==1", [](int, int o) { return o != 1; } },
        { u"o==!1", [](int, int) { return true; } },
        { u"!i==1 & o==1", [](int i, int o) { return i != 1 && o == 1; } },
        // Binding and association.
        { u"i==1 | i==2 -> o==1", [](int i, int o) { return !(i == 1 || i == 2) || o == 1; } },
        { u"i==1 | i==2 & o==1", [](int i, int o) { return i == 1 || (i == 2 && o == 1); } },
        { u"i==1 -> o==1 -> o==2", [](int i, int o) { return i != 1 || o != 1 || o == 2; } },
        { u"(i==1 -> o==1) -> o==2", [](int i, int o) { return (i == 1 && o != 1) || o == 2; } },
        { u"!(i==1 | o==1)", [](int i, int o) { return i != 1 && o != 1; } },
        { u"!i==1 | o==1", [](int i, int o) { return i != 1 || o == 1; } },
        { u"(i==1 & o!=1) | (i==2 & o!=2)", [](int i, int o) { return (i == 1 && o != 1) || (i == 2 && o != 2); } },
        // Parentheses.
        { u"(o>1)", [](int, int o) { return o > 1; } },
        { u"(o>1", [](int, int o) { return o > 1; } },
        { u"((o>1)", [](int, int o) { return o > 1; } },
        { u"x(o>1)", [](int, int o) { return o > 1; } },
        { u"(o>1)x", [](int, int o) { return o > 1; } },
        { u"o>1 (i==2)", [](int i, int) { return i == 2; } },
        { u"(i==1)(o==2)", [](int, int o) { return o == 2; } },
        { u"()", [](int, int) { return false; } },
        { u"(o)>1", [](int, int) { return false; } },
        { u"o==(2)", [](int, int) { return false; } },
        { u")x(o>2", [](int, int o) { return o > 2; } },
        { u"(!)", [](int, int) { return true; } },
        // A ")" that closes nothing hides what follows it.
        { u")o>1", [](int, int) { return false; } },
        { u"o==1) | o==2", [](int, int o) { return o == 0; } },
        { u"o==1) & (o==2", [](int, int o) { return o == 2; } }, // the "&" is hidden, the "(" is not
    };
    return cases;
}

TEST(ConditionLanguage, CasesHoldExactlyWhereExpected)
{
    QuorrinRun compiler;
    for (const ConditionCase& c : languageCases()) {
        const QString condition = QString::fromUtf16(c.condition);
        CompiledCondition compiled;
        // Compiling must succeed even for malformed text; an ASSERT ends the test at the first
        // refusal, since later cases would fail for the same reason.
        ASSERT_TRUE(compiled.compile(condition));
        for (int i = gridLow; i <= gridHigh; ++i) {
            for (int o = gridLow; o <= gridHigh; ++o) {
                // Set inside both loops so that each failure names the condition and the very pair
                // it failed on.
                SCOPED_TRACE(testing::Message() << "condition \"" << condition.toStdString() << "\" i=" << i
                                                << " o=" << o);
                const bool expected = c.expected(i, o);
                // The three checks share one expectation; the streamed label tells which reader
                // departed from it.
                EXPECT_EQ(condition_oracle::evaluate(condition, i, o), expected) << "oracle";
                EXPECT_EQ(compiled.holds(i, o), expected) << "compiled";
                EXPECT_EQ(compiler.evaluate(condition, i, o), expected) << "evaluate";
            }
        }
    }
}

// The expected value is the index where the sought text begins, or -1 when no occurrence lies at
// depth 0.
struct TopLevelCase {
    const char* text;
    const char* sought;
    int expected;
};

TEST(ConditionLanguage, FindTopLevelSkipsNestedAndUnbalancedPlaces)
{
    // In "()a" the ")" has brought the depth back to 0 before "a", so 2 is found; in "())a" it is
    // -1 there. An empty sought text is found at 0.
    const std::vector<TopLevelCase> cases = {
        { "a(b)b", "b", 4 },
        { "(->)->", "->", 4 },
        { "(a|b", "|", -1 },
        { ")a", "a", -1 },
        { "())a", "a", -1 },
        { "()a", "a", 2 },
        { ")(((", "((", 2 }, // overlapping occurrences: the one at 1 is at depth -1
        { "", "a", -1 },
        { "x", "", 0 },
        { "ab", "abc", -1 },
        { "I", "i", -1 },
    };
    QuorrinRun compiler;
    for (const TopLevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.sought);
        EXPECT_EQ(compiler.find_toplevel(c.text, c.sought), c.expected);
        // The oracle is held to the same table, so its use as a reference in the other tests rests
        // on these cases.
        EXPECT_EQ(condition_oracle::findTopLevel(c.text, c.sought), c.expected);
    }
}

TEST(ConditionLanguage, FindTopLevel4StartsAtTheGivenPlace)
{
    QuorrinRun compiler;
    const QString text = QStringLiteral("a|(b|c)|d");
    // Depths of "a|(b|c)|d" are 0,0,0,1,1,1,1,0,0: from 2 the bar at 4 is at depth 1 and skipped,
    // and the next bar, at 7, is at depth 0.
    std::vector<int> depth = condition_oracle::depthTable(text);
    EXPECT_EQ(compiler.find_toplevel4(text, "|", 0, depth), 1);
    EXPECT_EQ(compiler.find_toplevel4(text, "|", 2, depth), 7);
    EXPECT_EQ(compiler.find_toplevel4(text, "|", 8, depth), -1);
    // Start 9 equals the length, so nothing is searched.
    EXPECT_EQ(compiler.find_toplevel4(text, "|", 9, depth), -1);
    // Unlike find_toplevel("x", ""), which gives 0, an empty sought text gives -1 once the start
    // is at the end.
    EXPECT_EQ(compiler.find_toplevel4(text, "", 9, depth), -1);
    // The test expects a negative start to search as if from 0.
    EXPECT_EQ(compiler.find_toplevel4(text, "|", -5, depth), 1);
}

TEST(ConditionLanguage, ContainsIsExactAndCaseSensitive)
{
    QuorrinRun compiler;
    EXPECT_TRUE(compiler.contains("output", "o"));
    EXPECT_TRUE(compiler.contains("a->b", "->"));
    // Case matters: "O" does not match "o".
    EXPECT_FALSE(compiler.contains("Output", "o"));
    EXPECT_FALSE(compiler.contains("a- >b", "->"));
    EXPECT_FALSE(compiler.contains("", "i"));
}

struct NestingCase {
    const char* name;
    QString condition;
    bool withinLimit;
    std::function<bool(int o)> expected;
};

// Builds the deeply nested texts from one piece repeated.
QString repeated(const char* piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

TEST(ConditionLanguage, NestingIsBoundedOnlyWhereAsked)
{
    const int limit = QuorrinRun::MaxNestingLevels;
    // The last case nests 200000 negations and parentheses; it is only compiled, never given to
    // the recursive oracle, which is meant for modest nesting.
    const std::vector<NestingCase> cases = {
        { "parentheses at the limit", repeated("(", limit) + "o>1" + repeated(")", limit), true,
          [](int o) { return o > 1; } },
        { "parentheses past the limit", repeated("(", limit + 1) + "o>1" + repeated(")", limit + 1), false,
          [](int o) { return o > 1; } },
        { "unclosed parentheses past the limit", repeated("(", limit + 1) + "o>1", false,
          [](int o) { return o > 1; } },
        { "negations at the limit", repeated("!", limit) + "o==1", true, [](int o) { return o == 1; } },
        { "negations past the limit", repeated("!", limit + 1) + "o==1", false, [](int o) { return o != 1; } },
        { "a long chain of bars", repeated("o==9|", limit + 1) + "o==2", false,
          [](int o) { return o == 9 || o == 2; } },
        { "far past the limit", repeated("!(", 200000) + "o==1", false, [](int o) { return o == 1; } },
    };
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CompiledCondition limited;
        // With a limit, compile reports whether the text stays within it; without one it must
        // accept every case.
        EXPECT_EQ(limited.compile(c.condition, limit), c.withinLimit);
        CompiledCondition unlimited;
        ASSERT_TRUE(unlimited.compile(c.condition));
        // i is fixed at 1 because every condition here compares only o.
        for (int o = 0; o <= 3; ++o) {
            EXPECT_EQ(unlimited.holds(1, o), c.expected(o)) << "o=" << o;
            // A refused limited compile has no result worth checking, so only the unlimited one is
            // compared then.
            if (c.withinLimit) {
                EXPECT_EQ(limited.holds(1, o), c.expected(o)) << "o=" << o;
            }
        }
    }
}

TEST(ConditionLanguage, RecompilingReplacesTheOldCondition)
{
    CompiledCondition compiled;
    // For (2,3) the second bracket holds, since i is 2 and o is not 2.
    ASSERT_TRUE(compiled.compile("(i==1 & o!=1) | (i==2 & o!=2)"));
    EXPECT_TRUE(compiled.holds(2, 3));
    ASSERT_TRUE(compiled.compile("o==3"));
    // (2,3) still holds under "o==3", but (2,1) tells the new condition from the old one, under
    // which it held.
    EXPECT_TRUE(compiled.holds(2, 3));
    EXPECT_FALSE(compiled.holds(2, 1));
    // Three negations exceed a limit of 2, so compile refuses.
    EXPECT_FALSE(compiled.compile("!!!o==3", 2));
    // After the refusal the object no longer holds where the earlier "o==3" did: a failed compile
    // does not keep the previous condition.
    EXPECT_FALSE(compiled.holds(2, 3));
}

} // namespace
