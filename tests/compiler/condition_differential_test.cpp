#include "compiler/compiled_condition.h"
#include "condition_oracle.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The numbers that generated conditions compare with lie around 0 to 3;
// asking 0 as well, which the compiler never asks, tells a number read as 0
// from one read as -1 or 1.
const std::vector<std::pair<int, int>>& probePairs()
{
    static const std::vector<std::pair<int, int>> pairs = [] {
        std::vector<std::pair<int, int>> result;
        for (int i = 0; i <= 3; ++i)
            for (int o = 0; o <= 3; ++o)
                result.emplace_back(i, o);
        return result;
    }();
    return pairs;
}

// Returns an empty string when both agree, else a description of the first
// disagreement.
std::string disagreement(const QString& condition)
{
    CompiledCondition compiled;
    if (!compiled.compile(condition))
        return "refused to compile";
    for (const auto& [i, o] : probePairs()) {
        const bool expected = condition_oracle::evaluate(condition, i, o);
        if (compiled.holds(i, o) != expected)
            return "i=" + std::to_string(i) + " o=" + std::to_string(o) + " oracle says " +
                   (expected ? "true" : "false");
    }
    return {};
}

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // Any text over the characters that matter to the language, with a
    // digit and a blank of other scripts and the two surrogate halves of a
    // digit outside the Basic Multilingual Plane, drawn one by one.
    QString characterSoup()
    {
        static const QString alphabet = QString::fromUtf16(u"io0123456789()!=<>&|-+ x\u0661\u00A0\U0001D7D0");
        QString text;
        const int length = below(31);
        for (int k = 0; k < length; ++k)
            text += alphabet[below(int(alphabet.size()))];
        return text;
    }

    // Texts built from whole operators, which reach deeper splits than single
    // characters do.
    QString tokenSoup()
    {
        static const char* const tokens[] = { "i",  "o",  "->", "|", "&", "!", "(", ")",  ">=",  "<=", "==", "!=",
                                              ">",  "<",  "1",  "2", "0", "-", "+", " ",  "x",   "in", "out", "3" };
        QString text;
        const int length = below(25);
        for (int k = 0; k < length; ++k)
            text += QString::fromLatin1(tokens[below(int(std::size(tokens)))]);
        return text;
    }

    QString wellFormed(int depth)
    {
        if (depth == 0 || below(3) == 0)
            return comparison();
        switch (below(5)) {
        case 0:
            return wellFormed(depth - 1) + spaces() + "->" + spaces() + wellFormed(depth - 1);
        case 1:
            return wellFormed(depth - 1) + spaces() + "|" + spaces() + wellFormed(depth - 1);
        case 2:
            return wellFormed(depth - 1) + spaces() + "&" + spaces() + wellFormed(depth - 1);
        case 3:
            return "!" + spaces() + wellFormed(depth - 1);
        default:
            return "(" + spaces() + wellFormed(depth - 1) + spaces() + ")";
        }
    }

private:
    QString spaces() { return QString(below(3) == 0 ? 1 : 0, u' '); }

    QString comparison()
    {
        static const char* const subjects[] = { "i", "o", "in", "out", "x" };
        static const char* const relations[] = { ">=", "<=", "==", "!=", ">", "<" };
        static const char* const numbers[] = { "0", "1", "2", "3", "-1", "+2", " 1 ", "01" };
        return QString::fromLatin1(subjects[below(int(std::size(subjects)))]) + spaces() +
               QString::fromLatin1(relations[below(int(std::size(relations)))]) +
               QString::fromLatin1(numbers[below(int(std::size(numbers)))]);
    }

    std::mt19937 random_;
};

struct SourceCase {
    const char* name;
    int count;
    QString (*make)(Generator&);
};

TEST(ConditionDifferential, CompiledFormAgreesWithTheStepByStepReading)
{
    const std::vector<SourceCase> sources = {
        { "character soup", 25000, [](Generator& g) { return g.characterSoup(); } },
        { "token soup", 25000, [](Generator& g) { return g.tokenSoup(); } },
        { "well-formed expressions", 15000, [](Generator& g) { return g.wellFormed(5); } },
    };
    Generator generator(20261214);
    for (const SourceCase& source : sources) {
        int disagreements = 0;
        for (int k = 0; k < source.count && disagreements < 5; ++k) {
            const QString condition = source.make(generator);
            const std::string problem = disagreement(condition);
            if (!problem.empty()) {
                ++disagreements;
                ADD_FAILURE() << source.name << ": \"" << condition.toStdString() << "\": " << problem;
            }
        }
    }
}

} // namespace
