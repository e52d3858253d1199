// The compiled condition against the literal step-by-step procedure: one
// text, read once and then asked for several pairs of input and output
// number, as a compilation asks it. Any disagreement aborts.

#include "compiler/compiled_condition.h"
#include "compiler/condition_oracle.h"
#include "fuzz/fuzz_support.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Pairs reach the edges of int as well as the ordinary numbers around 0..99.
int pair_number(korvel_fuzz::ByteSource& bytes)
{
    const int byte = bytes.take_below(256);
    if (byte == 0)
        return INT_MIN;
    if (byte == 255)
        return INT_MAX;
    return byte - 100;
}

// The literal procedure recurses once per level and searches the whole text
// at each: a bound keeps it within the stack and the fuzzer fast.
const int kLongestText = 2000;
const int kPairs = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvel_fuzz::ByteSource bytes(data, size);
    int inputs[kPairs];
    int outputs[kPairs];
    for (int k = 0; k < kPairs; ++k) {
        inputs[k] = pair_number(bytes);
        outputs[k] = pair_number(bytes);
    }
    const QString text = QString::fromUtf8(bytes.rest()).left(kLongestText);

    CompiledCondition condition;
    if (!condition.compile(text)) {
        std::fprintf(stderr, "a condition without a nesting bound was refused\n");
        std::abort();
    }
    for (int k = 0; k < kPairs; ++k) {
        const bool compiled = condition.holds(inputs[k], outputs[k]);
        const bool literal = condition_oracle::evaluate(text, inputs[k], outputs[k]);
        if (compiled != literal) {
            std::fprintf(stderr, "condition \"%s\" with input %d and output %d: compiled %d, "
                                 "step by step %d\n",
                         qPrintable(text), inputs[k], outputs[k], compiled, literal);
            std::abort();
        }
    }
    return 0;
}
