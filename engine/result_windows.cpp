// The "Corpus" table, the "Generations" counter and the progress dialog.

#include "engine/result_windows.h"

#include "engine/run_outputs.h"

#include <QHeaderView>
#include <QLCDNumber>
#include <QProgressDialog>
#include <QTableWidget>

#include <algorithm>

namespace {

const QString kPlaceholderCell = QStringLiteral("          ");
const int kExtraWidth = 45;
const int kExtraHeight = 25;
const int kColumnHeaderHeight = 20;
const int kRowHeaderWidth = 40;

QString cell_text(long long count)
{
    return QStringLiteral("  %1 ").arg(count);
}

void set_cell_text(QTableWidget& table, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = table.item(row, column))
        item->setText(text);
    else
        table.setItem(row, column, new QTableWidgetItem(text));
}

// Holds a widget's repaints while many cells change, then asks for one:
// each cell's change would otherwise add its own rectangle to the region
// still to be painted, and a large visible table spends its time there.
class HeldUpdates {
public:
    explicit HeldUpdates(QWidget& widget) : widget(widget), wasEnabled(widget.updatesEnabled())
    {
        widget.setUpdatesEnabled(false);
    }
    ~HeldUpdates()
    {
        if (wasEnabled)
            widget.setUpdatesEnabled(true);
    }
    HeldUpdates(const HeldUpdates&) = delete;
    HeldUpdates& operator=(const HeldUpdates&) = delete;

private:
    QWidget& widget;
    bool wasEnabled;
};

} // namespace

long long largest_row_total(const std::vector<int>& generator, int inputs, int outputs)
{
    long long largest = 0;
    for (int i = 0; i < inputs; ++i) {
        long long total = 0;
        for (int j = 0; j < outputs; ++j) {
            const int entry = generator[static_cast<std::size_t>(i) * outputs + j];
            if (entry != -1)
                total += entry;
        }
        largest = std::max(largest, total);
    }
    return largest;
}

QString corpus_placeholder(const QTableWidget& table, long long largestRowTotal)
{
    // Blanks still, so that the cells look empty until the first generation
    // ends, but as many as the widest count needs.
    const QFontMetrics metrics = table.fontMetrics();
    const int needed = metrics.horizontalAdvance(cell_text(largestRowTotal));
    QString placeholder = kPlaceholderCell;
    while (metrics.horizontalAdvance(placeholder) < needed)
        placeholder += QLatin1Char(' ');
    return placeholder;
}

void set_up_corpus_table(QTableWidget& table, int inputs, int outputs, long long largestRowTotal)
{
    table.setSelectionMode(QAbstractItemView::NoSelection);
    table.setRowCount(inputs);
    table.setColumnCount(outputs);
    const QString placeholder = corpus_placeholder(table, largestRowTotal);
    int width = 0;
    int height = 0;
    {
        HeldUpdates held(table);
        for (int row = 0; row < inputs; ++row)
            for (int column = 0; column < outputs; ++column)
                set_cell_text(table, row, column, placeholder);
        // Every cell holds the same placeholder, so one fit per column, once
        // all are set, gives the widths that fitting after each row would.
        // With no rows nothing is fitted and the width stays 0.
        if (inputs > 0) {
            for (int column = 0; column < outputs; ++column) {
                table.resizeColumnToContents(column);
                width += table.columnWidth(column);
            }
        }
        for (int row = 0; row < inputs; ++row)
            height += table.rowHeight(row);
    }
    table.resize(width + kExtraWidth, height + kExtraHeight);
    table.horizontalHeader()->setFixedHeight(kColumnHeaderHeight);
    table.verticalHeader()->setFixedWidth(kRowHeaderWidth);
    table.show();
}

void Korvelrun::display_gen(const std::vector<int>& generator, QTableWidget* table)
{
    HeldUpdates held(*table->viewport());
    for (int i = 0; i < NInputs; ++i)
        for (int j = 0; j < NOutputs; ++j)
            set_cell_text(*table, i, j,
                          cell_text(generator[static_cast<std::size_t>(i) * NOutputs + j]));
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
