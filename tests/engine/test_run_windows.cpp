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

// Each test gets a fresh scratch folder, box recorder, table and five-digit counter, and both
// windows are wired into the run before the test configures it.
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
    // A learning run keeps the counter hidden yet still leaves 1 in it.
    EXPECT_FALSE(counter.isVisible());
    EXPECT_EQ(counter.intValue(), 1);
    ASSERT_EQ(table.rowCount(), 1);
    ASSERT_EQ(table.columnCount(), 2);
    // A cell shows its count after two blanks and before one.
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
    // A count of -1 is shown as it stands, in the same padded form.
    EXPECT_EQ(table.item(1, 0)->text(), "  3 ");
    EXPECT_EQ(table.item(1, 1)->text(), "  -1 ");
}

TEST_F(WholeRun, LearningExperimentWithoutObservationsWritesNoRankingLine)
{
    configure_small_experiment(run, folder, false);
    run.NObservations = 0;
    run.run();
    // Without observations the rankings file gets no line at all.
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
    // The learning set-up's single row replaces the evolution run's rows in the same table.
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_TRUE(counter.isVisible());  // nobody hides it
    EXPECT_EQ(counter.intValue(), 1);
}

// The run must take away only the cursor it set; the cross set here stays on top until the test
// restores it itself.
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
    // With both windows null the run goes on without them and still writes every generation's
    // frequencies.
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
    // itemChanged fires for every changed cell, so the lambda records the dialog only on the first
    // change of each generation.
    QObject::connect(&table, &QTableWidget::itemChanged, [&](QTableWidgetItem* item) {
        // The placeholders of the set-up come before the first generation.
        const int g = counter.intValue();
        // seen.back() holding g means this generation is already recorded.
        if (g < 1 || (!seen.empty() && seen.back().generation == g))
            return;
        QProgressDialog* progress = nullptr;
        // The dialog has no parent, so it can only be found among the top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QProgressDialog*>(widget))
                progress = candidate;
        // A failing ASSERT here only returns from the lambda; the count check after the run then
        // fails too.
        ASSERT_NE(progress, nullptr);
        const auto buttons = progress->findChildren<QPushButton*>();
        seen.push_back({g, progress->value(), progress->minimum(), progress->maximum(),
                        progress->labelText(), buttons.size() == 1 ? buttons[0]->text() : "?",
                        progress->windowModality(), progress->parentWidget() != nullptr});
        // Every generation shows the same corpus; a changed cell makes the
        // next generation's text a change again.
        item->setText(QString());
        // Cancelled while generation 2 fills the table; it is generation 3's start that sees it.
        if (g == 2)
            progress->cancel();
    });
    run.run();

    // Generation 3 starts, moves the counter to 3, sees the cancel and never fills the table, so
    // only two records exist.
    ASSERT_EQ(seen.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(seen[k].generation, k + 1);
        // By the time a generation fills the table the dialog's value equals that generation's
        // number.
        EXPECT_EQ(seen[k].value, k + 1);
        EXPECT_EQ(seen[k].minimum, 0);
        EXPECT_EQ(seen[k].maximum, 5);
        EXPECT_EQ(seen[k].label, "");
        EXPECT_EQ(seen[k].cancelText, "&Cancel");
        EXPECT_EQ(seen[k].modality, Qt::ApplicationModal);
        EXPECT_FALSE(seen[k].hasParent);
    }
    EXPECT_EQ(counter.intValue(), 3) << "generation 3 began and saw the cancel";
    // Only the two completed generations reach the rankings, while the frequencies follow from two
    // done out of a planned five.
    EXPECT_EQ(read_bytes(run.con_outputfile), evolution_rankings(2));
    EXPECT_EQ(read_bytes(run.gen_outputfile), evolution_frequencies(2, 5));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // No dialog outlives the run, which shows it was created and removed by the run.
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
    // A largest total of 100 still gives the ten-blank placeholder the loop below expects.
    set_up_corpus_table(table, size.rows, size.columns, 100);

    int width = 0;
    int height = 0;
    // Summing only when a row exists mirrors a row loop that never runs for zero rows, so a 0 x 4
    // table is expected 0 + 45 wide; column widths are shared by all rows, so the last row's sum
    // is the sum of every column.
    for (int c = 0; c < size.columns && size.rows > 0; ++c)
        width += table.columnWidth(c);
    for (int r = 0; r < size.rows; ++r)
        height += table.rowHeight(r);
    EXPECT_EQ(table.width(), width + 45);
    EXPECT_EQ(table.height(), height + 25);
    EXPECT_EQ(table.horizontalHeader()->height(), 20);
    EXPECT_EQ(table.verticalHeader()->width(), 40);
    // The set-up turns selection off whatever mode the table had before.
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

// 0 x 4 and 2 x 0 cover a table with no pass at all and passes with no cells.
INSTANTIATE_TEST_SUITE_P(Sizes, CorpusTableSetUp,
                         ::testing::Values(TableSize{3, 4}, TableSize{1, 1}, TableSize{10, 10},
                                           TableSize{0, 4}, TableSize{2, 0}));

// The set-up done cell by cell: after each cell of every row its column is
// fitted again and the row's running width measured anew.
void set_up_cell_by_cell(QTableWidget& table, int inputs, int outputs, const QString& placeholder)
{
    table.setSelectionMode(QAbstractItemView::NoSelection);
    table.setRowCount(inputs);
    table.setColumnCount(outputs);
    int width = 0;
    int height = 0;
    for (int row = 0; row < inputs; ++row) {
        // Reset for every row, so the window width comes from the last row's sum alone.
        width = 0;
        for (int column = 0; column < outputs; ++column) {
            // A reused table already owns items at these places; they are rewritten, and only
            // missing places get a new item, which setItem hands to the table.
            if (QTableWidgetItem* item = table.item(row, column))
                item->setText(placeholder);
            else
                table.setItem(row, column, new QTableWidgetItem(placeholder));
            // Fitting after every cell lets a column grow as rows are added; the comparison test
            // requires the one-pass set-up to end with the same widths.
            table.resizeColumnToContents(column);
            width += table.columnWidth(column);
        }
        height += table.rowHeight(row);
    }
    table.resize(width + 45, height + 25);
    table.horizontalHeader()->setFixedHeight(20);
    table.verticalHeader()->setFixedWidth(40);
    table.show();
}

// A table as an earlier run leaves it: shown, with counts of its own.
void show_earlier_run(QTableWidget& table)
{
    Korvelrun earlier;
    earlier.NInputs = 7;
    earlier.NOutputs = 9;
    set_up_corpus_table(table, earlier.NInputs, earlier.NOutputs, 100);
    // Sized to the earlier run's 7 x 9 counts.
    std::vector<int> counts(7 * 9);
    for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = static_cast<int>(k * k * 37) - 1;
    // Leaves widened columns and filled items that a later set-up must overwrite.
    earlier.display_gen(counts, &table);
}

TEST(CorpusTableSetUp, FitsLikeTheCellByCellSetUp)
{
    const TableSize sizes[] = {{0, 0}, {0, 3}, {3, 0}, {1, 1}, {1, 6}, {6, 1}, {4, 5}, {30, 3}};
    for (const bool reused : {false, true}) {
        // 12 keeps the ten-blank placeholder; 4938268 needs a wider one.
        for (const long long largest : {12LL, 4938268LL}) {
            for (const TableSize size : sizes) {
                SCOPED_TRACE(::testing::Message() << size.rows << " x " << size.columns
                                                  << ", largest total " << largest
                                                  << (reused ? ", reused" : ", fresh"));
                QTableWidget cellByCell;
                QTableWidget fitted;
                if (reused) {
                    show_earlier_run(cellByCell);
                    show_earlier_run(fitted);
                }
                set_up_cell_by_cell(cellByCell, size.rows, size.columns,
                                    corpus_placeholder(cellByCell, largest));
                set_up_corpus_table(fitted, size.rows, size.columns, largest);

                // Equal sizes confirm the +45/+25 window and the last-pass width even on reused
                // tables that start larger.
                EXPECT_EQ(fitted.size(), cellByCell.size());
                for (int c = 0; c < size.columns; ++c)
                    EXPECT_EQ(fitted.columnWidth(c), cellByCell.columnWidth(c)) << "column " << c;
                for (int r = 0; r < size.rows; ++r) {
                    EXPECT_EQ(fitted.rowHeight(r), cellByCell.rowHeight(r)) << "row " << r;
                    for (int c = 0; c < size.columns; ++c)
                        ASSERT_EQ(fitted.item(r, c)->text(), cellByCell.item(r, c)->text());
                }
                EXPECT_EQ(fitted.horizontalHeader()->height(), 20);
                EXPECT_EQ(fitted.verticalHeader()->width(), 40);
                EXPECT_TRUE(fitted.isVisible());
            }
        }
    }
}

TEST(CorpusTableSetUp, LargestRowTotalCountsEveryEntryButTheNonCandidates)
{
    struct Case {
        int inputs;
        int outputs;
        std::vector<int> generator;
        long long largest;
    };
    const Case cases[] = {
        {0, 3, {}, 0},
        {2, 0, {}, 0},
        {1, 3, {4, -1, 6}, 10},
        {3, 2, {1, 2, 30, 0, -1, -1}, 30},
        // Totals beyond what an int holds.
        {2, 2, {2147483647, 2147483647, 5, -1}, 4294967294LL},
    };
    // For 3 x 2 the rows {1,2}, {30,0} and {-1,-1} total 3, 30 and 0 with the -1 entries skipped,
    // so 30; in the last case the first row totals 4294967294, held in a long long.
    for (const Case& c : cases)
        EXPECT_EQ(largest_row_total(c.generator, c.inputs, c.outputs), c.largest)
            << c.inputs << " x " << c.outputs;
}

// Small corpora keep the ten blanks; a count of more digits widens the
// placeholder, still blank, to the width of that count's cell.
TEST(CorpusTableSetUp, PlaceholderIsBlanksAsWideAsTheLargestCount)
{
    QTableWidget table;
    const QFontMetrics metrics = table.fontMetrics();
    for (const long long largest : {0LL, 9LL, 99LL, 4938268LL, 4294967294LL}) {
        const QString placeholder = corpus_placeholder(table, largest);
        // The text a cell would show for this count.
        const QString count = QStringLiteral("  %1 ").arg(largest);
        EXPECT_EQ(placeholder.trimmed(), QString()) << largest;
        EXPECT_GE(placeholder.size(), 10) << largest;
        EXPECT_GE(metrics.horizontalAdvance(placeholder), metrics.horizontalAdvance(count))
            << largest;
        // Minimal: dropping one blank must make the placeholder narrower than the count.
        if (placeholder.size() > 10) {
            EXPECT_LT(metrics.horizontalAdvance(placeholder.left(placeholder.size() - 1)),
                      metrics.horizontalAdvance(count))
                << largest << ": one blank fewer would do";
        }
    }
    EXPECT_EQ(corpus_placeholder(table, 99), "          ");
    EXPECT_GT(corpus_placeholder(table, 4938268).size(), 10);
}

// One generation's fill reaches the view as one change of the whole table,
// so the view updates once, and every cell shows its count.
TEST(CorpusFill, EveryCellShowsItsCountAndTheViewHearsOneChange)
{
    QTableWidget table;
    // Set up for a seven-digit largest total, so every count of both generations fits.
    set_up_corpus_table(table, 3, 4, 4938268);
    Korvelrun run;
    run.NInputs = 3;
    run.NOutputs = 4;
    std::vector<std::pair<QModelIndex, QModelIndex>> changes;
    QObject::connect(table.model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         changes.emplace_back(topLeft, bottomRight);
                     });

    // Two generations in a row: the second writes over every cell.
    struct Generation {
        std::vector<int> counts;
        std::vector<QString> texts;
    };
    // The second generation repeats the counts of six cells; its single change still spans the
    // whole table.
    const Generation generations[] = {
        {{0, 1, -1, 12, 4938268, 7, 0, 0, -1, -1, 99, 100000},
         {"  0 ", "  1 ", "  -1 ", "  12 ", "  4938268 ", "  7 ", "  0 ", "  0 ", "  -1 ",
          "  -1 ", "  99 ", "  100000 "}},
        {{3, 1, -1, 0, 4938260, 15, 0, 0, -1, -1, 0, 199999},
         {"  3 ", "  1 ", "  -1 ", "  0 ", "  4938260 ", "  15 ", "  0 ", "  0 ", "  -1 ",
          "  -1 ", "  0 ", "  199999 "}},
    };
    for (const Generation& generation : generations) {
        changes.clear();
        run.display_gen(generation.counts, &table);
        // Counts are row-major: k / 4 is the row, k % 4 the column.
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(table.item(k / 4, k % 4)->text(), generation.texts[k]) << k;
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].first, table.model()->index(0, 0));
        EXPECT_EQ(changes[0].second, table.model()->index(2, 3));
    }
}

// A learning experiment whose only input has a million tokens: the learner
// produces them all on slot 0, and its cell must show them unclipped.
TEST_F(WholeRun, SevenDigitCountsFitTheirColumns)
{
    configure_small_experiment(run, folder, false);
    // One input row of 1234567 tokens, so the placeholder is widened from that total.
    run.genfile = folder.write("gen.txt", "1234567 0\n");
    run.run();
    ASSERT_TRUE(WarningBoxRecorder::boxes().empty());
    ASSERT_EQ(table.item(0, 0)->text(), "  1234567 ");
    const QAbstractItemView& view = table;
    // sizeHintForColumn is the width the contents ask for; no column may be narrower.
    for (int c = 0; c < table.columnCount(); ++c)
        EXPECT_LE(view.sizeHintForColumn(c), table.columnWidth(c))
            << "column " << c << " clips " << table.item(0, c)->text().toStdString();
}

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
        // Cancel is pressed before forwarding, so the run's observer meets it at the start of this
        // very generation.
        if (g == generation)
            progress.cancel();
        // The inner observer's answer decides whether this generation runs.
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

// For {5,3,2} a cancel before generation 3 leaves 2 complete and {5,1,0} leaves none, while
// {5,5,5} and {1,1,1} cancel before the last generation, which is taken back.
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
    // The same steps a run takes before its generations, driven one by one so the observer can be
    // wrapped.
    run.PrepareTables(tables);
    QString problem;
    ASSERT_TRUE(run.GetGenerator(run.genfile, tables.generator, problem));
    ASSERT_TRUE(run.GetViolationPattern(run.starfile, tables.violations, problem));
    RunOutputs outputs;
    ASSERT_TRUE(outputs.open(run.con_outputfile, run.gen_outputfile, problem));
    // Set up like the dialog the run shows: no label, "&Cancel", 0 to the number of generations,
    // application-modal.
    QProgressDialog progress(QString(), "&Cancel", 0, run.NGenerations);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setValue(0);
    RunObserver observer(run, outputs, progress);
    CancelBefore cancelling(observer, progress, c.cancelled_before);
    run.RunGenerations(tables, cancelling);
    // Both files are closed once RunGenerations returns, cancelled or not.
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
