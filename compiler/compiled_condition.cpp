/*
 * Compiles a condition text into a flat array of nodes, then evaluates that array for one input
 * number and one output number at a time. ConditionParser first indexes the text once: it records
 * the parenthesis depth before every character and the sorted places of each operator. Each piece
 * of text is then settled from a work list in one of four ways: a split at the first top-level
 * implication, or, and, or not; a peeled pair of parentheses; or a comparison. New nodes are
 * always appended after the node that made them, so holds fills values_ from the last node to the
 * first and reads the root at index 0.
 */
#include "compiler/compiled_condition.h"

#include "compiler/number_reader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {

// Where one operator occurs, keyed by the parenthesis depth in front of it so
// that the first occurrence at a given depth after a given place is one
// binary search away. A piece of the text is at its own top level exactly
// where the depth equals the depth at the piece's start.
class OccurrenceIndex {
public:
    // Each occurrence, overlapping ones included, is stored as a pair of the depth before it and
    // its position. Once sorted, the entries at one depth form a run ordered by position.
    OccurrenceIndex(const QString& text, const std::vector<qsizetype>& depth, QStringView op)
        : length_(op.size())
    {
        for (qsizetype p = text.indexOf(op); p >= 0; p = text.indexOf(op, p + 1))
            entries_.emplace_back(depth[p], p);
        std::sort(entries_.begin(), entries_.end());
    }

    // First occurrence lying wholly inside [begin, end) whose first character
    // stands at `level`, or -1.
    qsizetype first(qsizetype begin, qsizetype end, qsizetype level) const
    {
        // lower_bound finds the first entry at this depth whose position is at least begin. Later
        // entries at that depth lie further right, so if this one fails the end test, none fits.
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(level, begin));
        if (it == entries_.end() || it->first != level || it->second + length_ > end)
            return -1;
        return it->second;
    }

    qsizetype length() const { return length_; }

private:
    qsizetype length_;
    std::vector<std::pair<qsizetype, qsizetype>> entries_;
};

std::vector<qsizetype> positionsOf(const QString& text, QChar c)
{
    std::vector<qsizetype> positions;
    for (qsizetype p = text.indexOf(c); p >= 0; p = text.indexOf(c, p + 1))
        positions.push_back(p);
    return positions;
}

bool anyIn(const std::vector<qsizetype>& positions, qsizetype begin, qsizetype end)
{
    const auto it = std::lower_bound(positions.begin(), positions.end(), begin);
    return it != positions.end() && *it < end;
}

} // namespace

// Splits the text the way the condition language does, piece by piece, with
// an explicit work list instead of recursion.
class ConditionParser {
public:
    using Node = CompiledCondition::Node;
    using Kind = CompiledCondition::Kind;
    using Relation = CompiledCondition::Relation;
    using Subject = CompiledCondition::Subject;

    explicit ConditionParser(const QString& text)
        : text_(text)
        , depth_(depthTable(text))
        , implication_(text, depth_, u"->")
        , bar_(text, depth_, u"|")
        , ampersand_(text, depth_, u"&")
        , exclamation_(text, depth_, u"!")
        , comparisons_{ { { text, depth_, u">=" },
                          { text, depth_, u"<=" },
                          { text, depth_, u"==" },
                          { text, depth_, u"!=" },
                          { text, depth_, u">" },
                          { text, depth_, u"<" } } }
        , opens_(positionsOf(text, u'('))
        , closes_(positionsOf(text, u')'))
        , inputLetters_(positionsOf(text, u'i'))
        , outputLetters_(positionsOf(text, u'o'))
    {
    }

    bool parse(std::vector<Node>& nodes, int maxLevels)
    {
        // Node 0 is the root and the whole text is its first piece. Each piece names the node it
        // must fill, so results land in place whatever order the work list runs in.
        nodes.assign(1, Node{});
        std::vector<Piece> work{ { 0, text_.size(), 0, 0 } };
        while (!work.empty()) {
            Piece piece = work.back();
            work.pop_back();
            if (!settle(piece, nodes, work, maxLevels))
                return false;
        }
        return true;
    }

private:
    struct Piece {
        qsizetype begin;
        qsizetype end;
        int level;
        int node;
    };

    static std::vector<qsizetype> depthTable(const QString& text)
    {
        // One entry more than the text has characters, so that the depth at
        // the start of an empty piece at the very end is defined too.
        std::vector<qsizetype> depth(text.size() + 1);
        qsizetype running = 0;
        for (qsizetype k = 0; k < text.size(); ++k) {
            // depth[k] is the depth before character k, so a "(" stands at the depth outside it.
            // In "(i>1)" the "(" has depth 0 and the ">" has depth 1.
            depth[k] = running;
            if (text[k] == u'(')
                ++running;
            else if (text[k] == u')')
                --running;
        }
        depth[text.size()] = running;
        return depth;
    }

    // Decides the node for one piece, queueing its operands.
    bool settle(Piece piece, std::vector<Node>& nodes, std::vector<Piece>& work, int maxLevels)
    {
        for (;;) {
            // This is checked on every pass of the loop, so each pair of parentheses peeled below
            // counts as a level, just as a split or a negation does.
            if (maxLevels != CompiledCondition::Unlimited && piece.level > maxLevels)
                return false;
            const qsizetype level = depth_[piece.begin];

            const std::array<std::pair<const OccurrenceIndex*, Kind>, 3> connectives{ {
                { &implication_, Kind::Implies },
                { &bar_, Kind::Or },
                { &ampersand_, Kind::And },
            } };
            // The connectives are tried in this order, wherever they stand: "i>1 & o<2 | i==3"
            // splits first at the "|", and the "&" is then settled inside the left operand.
            for (const auto& [index, kind] : connectives) {
                const qsizetype at = index->first(piece.begin, piece.end, level);
                if (at < 0)
                    continue;
                split(piece, at, index->length(), kind, nodes, work);
                return true;
            }

            // Only the first top-level "!" is considered; when "=" follows
            // it, it belongs to a comparison and nothing here negates.
            const qsizetype bang = exclamation_.first(piece.begin, piece.end, level);
            // The operand is only the text after the "!", and the text before it takes no part. A
            // "!" at the very end leaves an empty operand, which settles to False, so the Not node
            // holds.
            if (bang >= 0 && !(bang + 1 < piece.end && text_[bang + 1] == u'=')) {
                const int operand = int(nodes.size());
                nodes.push_back(Node{});
                nodes[piece.node].kind = Kind::Not;
                nodes[piece.node].left = operand;
                work.push_back({ bang + 1, piece.end, piece.level + 1, operand });
                return true;
            }

            const auto open = std::lower_bound(opens_.begin(), opens_.end(), piece.begin);
            if (open != opens_.end() && *open < piece.end) {
                // Between the first "(" and the last ")", or to the end when
                // no ")" follows the first "("; the same node stands for it.
                auto close = std::lower_bound(closes_.begin(), closes_.end(), piece.end);
                // close is the first ")" at or after the piece's end, so the one before it is the
                // last ")" inside the piece. It counts only if it lies after the first "(": for
                // "(i>1)" the piece becomes "i>1", one level deeper.
                const bool closed = close != closes_.begin() && *std::prev(close) > *open;
                piece = { *open + 1, closed ? *std::prev(close) : piece.end, piece.level + 1, piece.node };
                continue;
            }

            settleComparison(piece, level, nodes[piece.node]);
            return true;
        }
    }

    void split(const Piece& piece, qsizetype at, qsizetype length, Kind kind, std::vector<Node>& nodes,
               std::vector<Piece>& work)
    {
        // The two operands take the next two indices, both higher than the parent's. The left
        // operand covers the text before the operator, the right one the text after it.
        const int left = int(nodes.size());
        const int right = left + 1;
        nodes.resize(nodes.size() + 2);
        nodes[piece.node].kind = kind;
        nodes[piece.node].left = left;
        nodes[piece.node].right = right;
        work.push_back({ piece.begin, at, piece.level + 1, left });
        work.push_back({ at + length, piece.end, piece.level + 1, right });
    }

    void settleComparison(const Piece& piece, qsizetype level, Node& node) const
    {
        static constexpr std::array<Relation, 6> relations{ Relation::AtLeast, Relation::AtMost, Relation::Equal,
                                                            Relation::Unequal, Relation::Greater, Relation::Less };
        // The first relation in this list that occurs at top level wins, even if it is not the
        // leftmost. Since ">=" is tried before ">", "i>=3" never reads as ">" followed by "=3".
        for (std::size_t k = 0; k < comparisons_.size(); ++k) {
            const qsizetype at = comparisons_[k].first(piece.begin, piece.end, level);
            if (at < 0)
                continue;
            const qsizetype numberStart = at + comparisons_[k].length();
            node.relation = relations[k];
            // The number is everything from after the operator to the piece's end. For "i >= 3"
            // the text " 3" reads as 3; any text that is not a number reads as 0.
            node.number = readNumber(QStringView(text_).mid(numberStart, piece.end - numberStart));
            // Letters are looked for anywhere left of the operator, at any depth, and an "o" takes
            // precedence, so "io<2" compares the output.
            if (anyIn(outputLetters_, piece.begin, at)) {
                node.kind = Kind::Compare;
                node.subject = Subject::Output;
            } else if (anyIn(inputLetters_, piece.begin, at)) {
                node.kind = Kind::Compare;
                node.subject = Subject::Input;
            } else {
                // No letter: the value is 0 for every pair.
                node.kind = CompiledCondition::compare(0, node.relation, node.number) ? Kind::True : Kind::False;
            }
            return;
        }
        // A piece with no comparison operator at top level, including an empty piece, is False.
        node.kind = Kind::False;
    }

    const QString& text_;
    std::vector<qsizetype> depth_;
    OccurrenceIndex implication_;
    OccurrenceIndex bar_;
    OccurrenceIndex ampersand_;
    OccurrenceIndex exclamation_;
    std::array<OccurrenceIndex, 6> comparisons_;
    std::vector<qsizetype> opens_;
    std::vector<qsizetype> closes_;
    std::vector<qsizetype> inputLetters_;
    std::vector<qsizetype> outputLetters_;
};

bool CompiledCondition::compile(const QString& text, int maxLevels)
{
    ConditionParser parser(text);
    const bool ok = parser.parse(nodes_, maxLevels);
    // After a failed compile no nodes remain, and holds answers false for every pair.
    if (!ok)
        nodes_.clear();
    values_.assign(nodes_.size(), 0);
    return ok;
}

bool CompiledCondition::compare(int value, Relation relation, int number)
{
    switch (relation) {
    case Relation::AtLeast:
        return value >= number;
    case Relation::AtMost:
        return value <= number;
    case Relation::Equal:
        return value == number;
    case Relation::Unequal:
        return value != number;
    case Relation::Greater:
        return value > number;
    case Relation::Less:
        return value < number;
    }
    return false;
}

bool CompiledCondition::holds(int input, int output)
{
    if (nodes_.empty())
        return false;
    // Because children always sit at higher indices, each child is evaluated before its parent.
    // The loop test k-- > 0 stops right after index 0.
    for (std::size_t k = nodes_.size(); k-- > 0;) {
        const Node& node = nodes_[k];
        bool value = false;
        switch (node.kind) {
        case Kind::False:
            value = false;
            break;
        case Kind::True:
            value = true;
            break;
        case Kind::Implies:
            value = !values_[node.left] || values_[node.right];
            break;
        case Kind::Or:
            value = values_[node.left] || values_[node.right];
            break;
        case Kind::And:
            value = values_[node.left] && values_[node.right];
            break;
        case Kind::Not:
            value = !values_[node.left];
            break;
        case Kind::Compare:
            value = compare(node.subject == Subject::Output ? output : input, node.relation, node.number);
            break;
        }
        values_[k] = value;
    }
    return values_[0];
}
