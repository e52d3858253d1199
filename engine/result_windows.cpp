// The "Corpus" table, the "Generations" counter and the progress dialog.

#include "engine/result_windows.h"

#include "engine/run_outputs.h"

#include <QHeaderView>
#include <QLCDNumber>
#include <QProgressDialog>
#include <QSignalBlocker>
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

// Sets the text of every cell of a rows x columns table, text(row, column),
// with the model's signals held, and then reports all cells as one change:
// the view updates once instead of adding every cell's rectangle to the
// region still to be painted, which is where a large visible table spends
// its time. The table's own itemChanged comes once, for the first cell.
template <typename Text>
void fill_cells(QTableWidget& table, int rows, int columns, Text text)
{
    if (rows <= 0 || columns <= 0)
        return;
    QAbstractItemModel* model = table.model();
    {
        const QSignalBlocker held(model);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                set_cell_text(table, row, column, text(row, column));
    }
    emit model->dataChanged(model->index(0, 0), model->index(rows - 1, columns - 1));
}

// What fitting every column to its contents gives when every cell holds
// the same text: the cells' width, measured once, or the column header's
// where that is wider.
int fit_columns_alike(QTableWidget& table, int columns)
{
    if (columns <= 0)
        return 0;
    QHeaderView* header = table.horizontalHeader();
    const int cells = static_cast<const QAbstractItemView&>(table).sizeHintForColumn(0);
    int width = 0;
    for (int column = 0; column < columns; ++column) {
        const int title = header->isHidden() ? 0 : header->sectionSizeHint(column);
        header->resizeSection(column, std::max(cells, title));
        width += table.columnWidth(column);
    }
    return width;
}

} // namespace

long long largest_row_total(const std::vector<int>& generator, int inputs, int outputs)
{
    long long largest = 0;
    for (int i = 0; i < inputs; ++i)
        largest = std::max(largest, row_tokens(generator, outputs, i));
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
    fill_cells(table, inputs, outputs, [&](int, int) { return placeholder; });
    // Fitted once, now that every cell holds its placeholder: the widths
    // that fitting each column again after every row would end with. With
    // no rows nothing is fitted and the width stays 0.
    const int width = inputs > 0 ? fit_columns_alike(table, outputs) : 0;
    int height = 0;
    for (int row = 0; row < inputs; ++row)
        height += table.rowHeight(row);
    table.resize(width + kExtraWidth, height + kExtraHeight);
    table.horizontalHeader()->setFixedHeight(kColumnHeaderHeight);
    table.verticalHeader()->setFixedWidth(kRowHeaderWidth);
    table.show();
}

void Korvelrun::display_gen(const std::vector<int>& generator, QTableWidget* table)
{
    fill_cells(*table, NInputs, NOutputs, [&](int i, int j) {
        return cell_text(generator[static_cast<std::size_t>(i) * NOutputs + j]);
    });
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
