// The shipped examples must keep showing what the README promises: their
// star files are what the compiler makes of their scripts, and seeded runs
// of their settings give the described rankings and corpora.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compiler/quorrinrun.h"
#include "dialog/settings_file.h"
#include "engine/korvel_run.h"

namespace {

QString example_path(const QString& example, const QString& file)
{
    return QStringLiteral(KORVEL_EXAMPLES_DIR "/") + example + '/' + file;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return file.readAll();
}

// One vector of numbers per non-empty line that is no generation header.
std::vector<std::vector<double>> number_lines(const QString& path)
{
    std::vector<std::vector<double>> lines;
    for (const QString& line : QString::fromLatin1(file_bytes(path)).split('\n')) {
        if (line.isEmpty() || line.startsWith(':'))
            continue;
        std::vector<double> numbers;
        for (const QString& field : line.split('\t', Qt::SkipEmptyParts))
            numbers.push_back(field.toDouble());
        lines.push_back(numbers);
    }
    return lines;
}

struct RunResult {
    std::vector<std::vector<double>> rankings;   // one line each
    std::vector<std::vector<double>> corpus;     // rows of every generation
};

class Example {
public:
    explicit Example(const QString& name)
        : name_(name), settings_(read_settings_file(example_path(name, ".korvelrc")))
    {
    }

    QString text(const char* key) const
    {
        const QString k = QStringLiteral("[%1]").arg(QLatin1String(key));
        if (!settings_.contains(k))
            ADD_FAILURE() << name_.toStdString() << "/.korvelrc lacks " << key;
        return settings_.value(k);
    }
    int number(const char* key) const { return text(key).toInt(); }
    QString file(const char* key) const { return example_path(name_, text(key)); }

    // Compiles the example's script into a star file at the given path.
    void compile(const QString& starfile) const
    {
        QuorrinRun compiler;
        compiler.NInputs = number("NInputs");
        compiler.NOutputs = number("NOutputs");
        compiler.NConstraints = number("NConstraints");
        compiler.scriptfile = file("scriptfile");
        compiler.starfile = starfile;
        compiler.run();
    }

    // Runs the example's experiment, seeded, and reads back both outputs.
    RunResult run(std::int32_t seed) const
    {
        QTemporaryDir outdir;
        if (!outdir.isValid())
            ADD_FAILURE() << "no temporary folder";
        Korvelrun experiment;
        experiment.random.state = -seed;
        experiment.NInputs = number("NInputs");
        experiment.NOutputs = number("NOutputs");
        experiment.NConstraints = number("NConstraints");
        experiment.NGenerations = number("NGenerations");
        experiment.NEquivalenceClasses = number("NEquivalenceClasses");
        experiment.NObservations = number("NObservations");
        experiment.StepSize = number("StepSize");
        experiment.InitialValue = leading_double(text("InitialValue"));
        experiment.Noise = leading_double(text("Noise")) * 0.1;
        experiment.Plasticity = leading_double(text("Plasticity")) * 0.001;
        experiment.genfile = file("genfile");
        experiment.starfile = file("starfile");
        experiment.con_outputfile = outdir.filePath("rankings");
        experiment.gen_outputfile = outdir.filePath("frequencies");
        experiment.bi_eval = number("bi_eval") != 0;
        experiment.bi_learn = number("bi_learn") != 0;
        experiment.evolution = number("evolution") != 0;
        experiment.run();
        return {number_lines(experiment.con_outputfile),
                number_lines(experiment.gen_outputfile)};
    }

private:
    QString name_;
    QMap<QString, QString> settings_;
};

const std::int32_t kSeeds[] = {1, 20261214, 777};

class ExampleFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleFolder, CommittedStarFileIsTheCompiledScript)
{
    const Example example(GetParam());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString compiled = out.filePath("compiled.star");
    example.compile(compiled);
    EXPECT_EQ(file_bytes(compiled), file_bytes(example.file("starfile")))
        << "recompile " << example.text("scriptfile").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shipped, ExampleFolder,
                         ::testing::Values("variation", "meaning-form"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Two conflicting constraints learned from a 70 : 30 corpus: the ranking
// values settle about 1.5 apart (the distance at which noisy evaluation
// picks the majority form 70 % of the time) and production keeps 70 : 30.
TEST(VariationExample, SettlesASmallDistanceApartAndKeepsTheProportion)
{
    const Example example("variation");
    for (const std::int32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        const RunResult result = example.run(seed);
        const auto& rankings = result.rankings;
        ASSERT_EQ(rankings.size(), 200u);
        // Constraint 1 (NoCoda) penalises the majority form [pat],
        // constraint 2 (Max) the minority form [pa].
        // Settled after 5000 observations; the distance then wanders
        // within about half a unit of 1.5.
        for (std::size_t line = 50; line < rankings.size(); ++line) {
            const double distance = rankings[line][1] - rankings[line][0];
            EXPECT_GT(distance, 0.7) << "line " << line + 1;
            EXPECT_LT(distance, 2.4) << "line " << line + 1;
        }

        const auto& corpus = result.corpus;
        ASSERT_EQ(corpus.size(), 1u);
        ASSERT_EQ(corpus[0].size(), 2u);
        EXPECT_EQ(corpus[0][0] + corpus[0][1], 1000);
        EXPECT_GT(corpus[0][0], 600);
        EXPECT_LT(corpus[0][0], 800);
    }
}

// Bidirectional evaluation and learning over 100 generations: starting from
// a corpus in which both meanings mostly use the short form, the frequent
// meaning keeps the short form and the rare one moves to the long form, for
// good, once the learners rank Long=Rare above *Rare.
TEST(MeaningFormExample, FrequentMeaningTakesShortFormAndRareTakesLong)
{
    const Example example("meaning-form");
    for (const std::int32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        const RunResult result = example.run(seed);
        const auto& rows = result.corpus;
        ASSERT_EQ(rows.size(), 200u);   // 100 generations of 2 meanings
        // The last 50 generations: frequent meaning short, rare meaning long.
        for (std::size_t g = 50; g < 100; ++g) {
            const auto& frequent = rows[2 * g];
            const auto& rare = rows[2 * g + 1];
            ASSERT_EQ(frequent[0] + frequent[1], 90);
            ASSERT_EQ(rare[0] + rare[1], 10);
            EXPECT_GE(frequent[0], 85) << "generation " << g + 1;
            EXPECT_GE(rare[1], 7) << "generation " << g + 1;
        }

        const auto& rankings = result.rankings;
        ASSERT_EQ(rankings.size(), 100u);
        // Constraints: *Long, *Rare, Short=Frequent, Long=Rare.
        EXPECT_GT(rankings.back()[3], rankings.back()[1]) << "Long=Rare over *Rare";
    }
}

} // namespace
