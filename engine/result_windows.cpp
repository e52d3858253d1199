// The "Corpus" table, the "Generations" counter and the progress dialog.

#include "engine/result_windows.h"

#include "engine/run_outputs.h"

#include <QHeaderView>
#include <QLCDNumber>
#include <QProgressDialog>
#include <QTableWidget>

namespace {

const QString kPlaceholderCell = QStringLiteral("          ");
const int kExtraWidth = 45;
const int kExtraHeight = 25;
const int kColumnHeaderHeight = 20;
const int kRowHeaderWidth = 40;

void set_cell_text(QTableWidget& table, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = table.item(row, column))
        item->setText(text);
    else
        table.setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

void set_up_corpus_table(QTableWidget& table, int inputs, int outputs)
{
    table.setSelectionMode(QAbstractItemView::NoSelection);
    table.setRowCount(inputs);
    table.setColumnCount(outputs);
    // Each row's pass measures every column again, so the width is that of
    // the last pass, when every cell of each column holds its placeholder.
    int width = 0;
    int height = 0;
    for (int row = 0; row < inputs; ++row) {
        width = 0;
        for (int column = 0; column < outputs; ++column) {
            set_cell_text(table, row, column, kPlaceholderCell);
            table.resizeColumnToContents(column);
            width += table.columnWidth(column);
        }
        height += table.rowHeight(row);
    }
    table.resize(width + kExtraWidth, height + kExtraHeight);
    table.horizontalHeader()->setFixedHeight(kColumnHeaderHeight);
    table.verticalHeader()->setFixedWidth(kRowHeaderWidth);
    table.show();
}

void Korvelrun::display_gen(const std::vector<int>& generator, QTableWidget* table)
{
    for (int i = 0; i < NInputs; ++i)
        for (int j = 0; j < NOutputs; ++j)
            set_cell_text(*table, i, j,
                          QStringLiteral("  %1 ").arg(
                              generator[static_cast<std::size_t>(i) * NOutputs + j]));
}

bool RunObserver::begin_generation(int g)
{
    if (run.generationsLCDNumber)
        run.generationsLCDNumber->display(g);
    // A modal progress dialog handles pending events here, once it is shown:
    // the only moment a press of Cancel is seen.
    progress.setValue(g);
    if (progress.wasCanceled())
        return false;
    if (run.NGenerations > 1)
        outputs.write_generation_header(g);
    return true;
}

void RunObserver::ranking_line(const std::vector<double>& values)
{
    outputs.write_ranking_line(values);
}

void RunObserver::end_generation(const std::vector<int>& generator)
{
    outputs.write_corpus(generator, run.NInputs, run.NOutputs);
    if (run.corpusTable)
        run.display_gen(generator, run.corpusTable);
}
