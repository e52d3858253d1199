// A run that the system kills part-way keeps, in both output files, every
// generation that it completed, exactly as an uninterrupted run with the
// same seed writes them.

#include "run_files_support.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::int32_t kSeed = -424242;

// An evolution whose generations differ from one another, with room for
// more generations than any test waits for.
void configure_evolution(Korvelrun& run, const ScratchFolder& folder, int generations)
{
    configure_small_experiment(run, folder, true);
    run.Noise = 2;
    run.NObservations = 500;
    run.NGenerations = generations;
    run.random.state = kSeed;
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Generations that the frequencies file holds whole: each ends in its last
// row's line end and an empty line, a pair that nothing else writes.
std::size_t complete_generations(const std::string& frequencies)
{
    return count_of(frequencies, "\n\n");
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The child runs until it is killed; the parent reads the frequencies file
// until it shows a few whole generations, then kills the child at once.
// The wait ends there, not after a set time; its limit only keeps a broken
// run from hanging the test.
TEST(KilledRun, BothFilesKeepEveryCompletedGeneration)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;   // a box in the child would wait for a user
    Korvelrun killed;
    configure_evolution(killed, folder, 100000000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        killed.run();
        ::_exit(0);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool child_ended = false;
    while (complete_generations(read_bytes(killed.gen_outputfile)) < 3 &&
           std::chrono::steady_clock::now() < limit) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            child_ended = true;
            break;
        }
        ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_FALSE(child_ended) << "the run ended before it was killed";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::string frequencies = read_bytes(killed.gen_outputfile);
    const std::string rankings = read_bytes(killed.con_outputfile);
    const std::size_t generations = complete_generations(frequencies);
    const std::size_t lines = count_of(rankings, "\n");
    ASSERT_GE(generations, 3u) << "no generation reached the file in time";
    // A generation's ranking line is written before its production, so the
    // rankings file may be one generation ahead, never more; neither file
    // may lag behind the other.
    EXPECT_TRUE(lines == generations || lines == generations + 1)
        << lines << " ranking lines, " << generations << " generations";

    // The same run, not killed, up to the generation after the last line.
    ScratchFolder whole_folder;
    Korvelrun whole;
    configure_evolution(whole, whole_folder, static_cast<int>(lines) + 1);
    whole.run();
    ASSERT_TRUE(WarningBoxRecorder::boxes().empty());
    const std::string whole_frequencies = read_bytes(whole.gen_outputfile);
    const std::string whole_rankings = read_bytes(whole.con_outputfile);
    // Whatever the kill cut short must be the start of what comes next.
    EXPECT_TRUE(starts_with(whole_frequencies, frequencies));
    EXPECT_TRUE(starts_with(whole_rankings, rankings));
}

} // namespace
