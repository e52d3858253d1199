// Takes the README's pictures in the working directory's example: the
// dialog's "&Files" and "&Experiment" pages as that folder's settings fill
// them, and the "Corpus" window after a run of the example. Driven by
// scripts/screenshots.sh, on an X display.
//
//   take_screenshots OUTPUT_DIR

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTableWidget>
#include <QTabWidget>

#include <clocale>
#include <cstdio>

#include "dialog/korvelimpl.h"

namespace {

bool save(QWidget& widget, const QDir& folder, const char* name)
{
    QApplication::processEvents();
    const QString path = folder.filePath(QLatin1String(name));
    if (widget.grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 2) {
        std::fprintf(stderr, "usage: take_screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    Korvel dialog(nullptr, "Korvel", true, Qt::WindowFlags());
    dialog.show();
    dialog.TabWidget2->setCurrentWidget(dialog.tab_2);
    bool saved = save(dialog, folder, "dialog-files.png");
    dialog.TabWidget2->setCurrentWidget(dialog.tab_3);
    saved = save(dialog, folder, "dialog-experiment.png") && saved;
    dialog.run_slot();
    saved = save(*dialog.corpusTable, folder, "corpus.png") && saved;
    return saved ? 0 : 1;
}
