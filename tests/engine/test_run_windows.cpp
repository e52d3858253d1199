// Whole runs: the bytes of both output files, the result windows, the wait
// cursor and a cancel at the start of a generation.

#include "run_files_support.h"

#include "engine/result_windows.h"
#include "engine/run_outputs.h"

#include <QHeaderView>
#include <QLCDNumber>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>

namespace {

class WholeRun : public ::testing::Test {
protected:
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    QTableWidget table;
    QLCDNumber counter{5};
    Korvelrun run;

    void SetUp() override
    {
        run.corpusTable = &table;
        run.generationsLCDNumber = &counter;
    }
};

TEST_F(WholeRun, LearningExperimentFilesAndWindows)
{
    configure_small_experiment(run, folder, false);
    run.run();
    EXPECT_TRUE(WarningBoxRecorder::boxes().empty());
    EXPECT_EQ(read_bytes(run.con_outputfile), kLearningRankings);
    EXPECT_EQ(read_bytes(run.gen_outputfile), kLearningFrequencies);
    EXPECT_TRUE(table.isVisible());
    EXPECT_FALSE(counter.isVisible());
    EXPECT_EQ(counter.intValue(), 1);
    ASSERT_EQ(table.rowCount(), 1);
    ASSERT_EQ(table.columnCount(), 2);
    EXPECT_EQ(table.item(0, 0)->text(), "  10 ");
    EXPECT_EQ(table.item(0, 1)->text(), "  0 ");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WholeRun, EvolutionExperimentFilesAndWindows)
{
    configure_small_experiment(run, folder, true);
    run.run();
    EXPECT_TRUE(WarningBoxRecorder::boxes().empty());
    EXPECT_EQ(read_bytes(run.con_outputfile), evolution_rankings(3));
    EXPECT_EQ(read_bytes(run.gen_outputfile), evolution_frequencies(3, 3));
    EXPECT_TRUE(table.isVisible());
    EXPECT_TRUE(counter.isVisible());
    EXPECT_EQ(counter.intValue(), 3);
    EXPECT_EQ(table.item(1, 0)->text(), "  3 ");
    EXPECT_EQ(table.item(1, 1)->text(), "  -1 ");
}

TEST_F(WholeRun, LearningExperimentWithoutObservationsWritesNoRankingLine)
{
    configure_small_experiment(run, folder, false);
    run.NObservations = 0;
    run.run();
    EXPECT_EQ(read_bytes(run.con_outputfile), "");
    // Production still runs, with the initial values: the tie prefers slot 1.
    EXPECT_EQ(read_bytes(run.gen_outputfile), "0\t10\t\n\n");
}

TEST_F(WholeRun, ALaterRunReusesTheWindows)
{
    configure_small_experiment(run, folder, true);
    run.run();
    Korvelrun second;
    second.corpusTable = &table;
    second.generationsLCDNumber = &counter;
    configure_small_experiment(second, folder, false);
    second.run();
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_TRUE(counter.isVisible());  // nobody hides it
    EXPECT_EQ(counter.intValue(), 1);
}

TEST_F(WholeRun, LeavesAnOverrideCursorAlreadyInForce)
{
    configure_small_experiment(run, folder, false);
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    run.run();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WholeRun, NullWindowsAreLeftOut)
{
    configure_small_experiment(run, folder, true);
    run.corpusTable = nullptr;
    run.generationsLCDNumber = nullptr;
    run.run();
    EXPECT_EQ(read_bytes(run.gen_outputfile), evolution_frequencies(3, 3));
}

// The run's own progress dialog, looked at from inside each generation
// through the table's change signal, and cancelled there: the next
// generation's start must see the cancel and end the run.
TEST_F(WholeRun, ProgressDialogCountsGenerationsAndItsCancelEndsTheRun)
{
    configure_small_experiment(run, folder, true);
    run.NGenerations = 5;
    struct Seen {
        int generation;
        int value;
        int minimum;
        int maximum;
        QString label;
        QString cancelText;
        Qt::WindowModality modality;
        bool hasParent;
    };
    std::vector<Seen> seen;
    QObject::connect(&table, &QTableWidget::itemChanged, [&](QTableWidgetItem* item) {
        // The placeholders of the set-up come before the first generation.
        const int g = counter.intValue();
        if (g < 1 || (!seen.empty() && seen.back().generation == g))
            return;
        QProgressDialog* progress = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QProgressDialog*>(widget))
                progress = candidate;
        ASSERT_NE(progress, nullptr);
        const auto buttons = progress->findChildren<QPushButton*>();
        seen.push_back({g, progress->value(), progress->minimum(), progress->maximum(),
                        progress->labelText(), buttons.size() == 1 ? buttons[0]->text() : "?",
                        progress->windowModality(), progress->parentWidget() != nullptr});
        // Every generation shows the same corpus; a changed cell makes the
        // next generation's text a change again.
        item->setText(QString());
        if (g == 2)
            progress->cancel();
    });
    run.run();

    ASSERT_EQ(seen.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(seen[k].generation, k + 1);
        EXPECT_EQ(seen[k].value, k + 1);
        EXPECT_EQ(seen[k].minimum, 0);
        EXPECT_EQ(seen[k].maximum, 5);
        EXPECT_EQ(seen[k].label, "");
        EXPECT_EQ(seen[k].cancelText, "&Cancel");
        EXPECT_EQ(seen[k].modality, Qt::ApplicationModal);
        EXPECT_FALSE(seen[k].hasParent);
    }
    EXPECT_EQ(counter.intValue(), 3) << "generation 3 began and saw the cancel";
    EXPECT_EQ(read_bytes(run.con_outputfile), evolution_rankings(2));
    EXPECT_EQ(read_bytes(run.gen_outputfile), evolution_frequencies(2, 5));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QProgressDialog*>(widget), nullptr) << "the dialog is the run's";
}

struct TableSize {
    int rows;
    int columns;
};

class CorpusTableSetUp : public ::testing::TestWithParam<TableSize> {};

// The window is the last pass's column widths plus 45 wide and the row
// heights plus 25 high; with no rows there is no pass and no width.
TEST_P(CorpusTableSetUp, SizesTheWindowFromThePlaceholderCells)
{
    const TableSize size = GetParam();
    QTableWidget table;
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    set_up_corpus_table(table, size.rows, size.columns);

    int width = 0;
    int height = 0;
    for (int c = 0; c < size.columns && size.rows > 0; ++c)
        width += table.columnWidth(c);
    for (int r = 0; r < size.rows; ++r)
        height += table.rowHeight(r);
    EXPECT_EQ(table.width(), width + 45);
    EXPECT_EQ(table.height(), height + 25);
    EXPECT_EQ(table.horizontalHeader()->height(), 20);
    EXPECT_EQ(table.verticalHeader()->width(), 40);
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(table.isVisible());
    for (int r = 0; r < size.rows; ++r) {
        for (int c = 0; c < size.columns; ++c) {
            ASSERT_EQ(table.item(r, c)->text(), "          ") << r << ", " << c;
        }
    }
    if (size.rows > 0 && size.columns > 0) {
        EXPECT_GT(table.columnWidth(0), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CorpusTableSetUp,
                         ::testing::Values(TableSize{3, 4}, TableSize{1, 1}, TableSize{10, 10},
                                           TableSize{0, 4}, TableSize{2, 0}));

// Forwards to the run's own observer, pressing Cancel just before one
// generation starts.
class CancelBefore : public GenerationObserver {
public:
    CancelBefore(GenerationObserver& inner, QProgressDialog& progress, int generation)
        : inner(inner), progress(progress), generation(generation)
    {
    }
    bool begin_generation(int g) override
    {
        if (g == generation)
            progress.cancel();
        return inner.begin_generation(g);
    }
    void ranking_line(const std::vector<double>& values) override { inner.ranking_line(values); }
    void end_generation(const std::vector<int>& generator) override
    {
        inner.end_generation(generator);
    }

private:
    GenerationObserver& inner;
    QProgressDialog& progress;
    int generation;
};

struct CancelCase {
    int generations;
    int cancelled_before;
    int completed;
};

class CancelledRun : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelledRun, EarlierGenerationsStayCompleteInBothFiles)
{
    const CancelCase c = GetParam();
    ScratchFolder folder;
    Korvelrun run;
    configure_small_experiment(run, folder, true);
    run.NGenerations = c.generations;
    RunTables tables;
    run.PrepareTables(tables);
    QString problem;
    ASSERT_TRUE(run.GetGenerator(run.genfile, tables.generator, problem));
    ASSERT_TRUE(run.GetViolationPattern(run.starfile, tables.violations, problem));
    RunOutputs outputs;
    ASSERT_TRUE(outputs.open(run.con_outputfile, run.gen_outputfile, problem));
    QProgressDialog progress(QString(), "&Cancel", 0, run.NGenerations);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setValue(0);
    RunObserver observer(run, outputs, progress);
    CancelBefore cancelling(observer, progress, c.cancelled_before);
    run.RunGenerations(tables, cancelling);
    expect_closed(outputs);
    EXPECT_EQ(read_bytes(run.con_outputfile), evolution_rankings(c.completed));
    EXPECT_EQ(read_bytes(run.gen_outputfile), evolution_frequencies(c.completed, c.generations));
}

// The progress reaches its total as the last generation begins, which
// takes a cancel back: the last generation always runs.
INSTANTIATE_TEST_SUITE_P(Generations, CancelledRun,
                         ::testing::Values(CancelCase{5, 3, 2}, CancelCase{5, 1, 0},
                                           CancelCase{5, 5, 5}, CancelCase{1, 1, 1}));

} // namespace
