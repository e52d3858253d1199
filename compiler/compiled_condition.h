#ifndef KORVEL_COMPILER_COMPILED_CONDITION_H
#define KORVEL_COMPILER_COMPILED_CONDITION_H

#include <QString>
#include <cstdint>
#include <vector>

// A condition read once into a tree and then asked for many pairs of input
// and output number. The tree mirrors exactly how the condition language
// splits a text (implication, or, and, not, parentheses, comparison, each at
// the first top-level place), so every answer, malformed texts included, is
// the one the step-by-step reading would give. Neither reading nor asking
// recurses, so no nesting can exhaust the stack.
class CompiledCondition {
public:
    // Nesting counts one level for every split, negation and pair of
    // parentheses that the text passes through on its way to a comparison.
    static constexpr int Unlimited = -1;

    // Reads `text`. Returns false, and holds nothing usable, when the text
    // nests deeper than `maxLevels` (when that is not Unlimited).
    bool compile(const QString& text, int maxLevels = Unlimited);

    bool holds(int input, int output);

private:
    enum class Kind : std::uint8_t {
        False,
        True,
        Implies,
        Or,
        And,
        Not,
        Compare
    };
    enum class Subject : std::uint8_t { Input, Output };
    enum class Relation : std::uint8_t { AtLeast, AtMost, Equal, Unequal, Greater, Less };

    struct Node {
        Kind kind = Kind::False;
        Subject subject = Subject::Input;
        Relation relation = Relation::Equal;
        int number = 0;
        int left = -1;  // the operand of Not, the left part of a split
        int right = -1; // the right part of a split
    };

    static bool compare(int value, Relation relation, int number);
    friend class ConditionParser;

    // Children always stand after their parent, so asking the nodes from the
    // last to the first sees every operand before it is needed.
    std::vector<Node> nodes_;
    std::vector<std::uint8_t> values_;
};

#endif
