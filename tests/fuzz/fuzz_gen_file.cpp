// The GEN file reader on arbitrary bytes, with sizes chosen by the input.

#include "engine/korvel_run.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvel_fuzz::ByteSource bytes(data, size);
    Korvelrun run;
    // Takes the next two bytes as sizes: a byte of 200 gives 200 % 128 = 72, then 72 % 32 = 8, and
    // 127 gives 99.
    run.NInputs = bytes.take_size();
    run.NOutputs = bytes.take_size();
    const QString file = korvel_fuzz::scratch_file("gen.txt");
    korvel_fuzz::write_file(file, bytes.rest());
    // check_reader runs the read twice and expects NInputs × NOutputs entries, e.g. 8 × 99 = 792.
    korvel_fuzz::check_reader(
        file, static_cast<std::size_t>(run.NInputs) * run.NOutputs,
        [&](std::vector<int>& table, QString& problem) {
            return run.GetGenerator(file, table, problem);
        });
    return 0;
}
