// The settings file read and applied through the dialog's widgets, on
// arbitrary bytes. Besides not crashing, the settings must survive the
// program's own round trip: what "&Start" would write, read back by a new
// dialog, gives the same lines again.

#include "dialog/korvelimpl.h"
#include "dialog/settings_file.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QSpinBox>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kSettingsFile = QStringLiteral(".korvelrc");

[[noreturn]] void fail(const char* what, const QVector<QPair<QString, QString>>& lines)
{
    std::fprintf(stderr, "%s\n", what);
    for (const auto& line : lines)
        std::fprintf(stderr, "  %s:%s\n", qPrintable(line.first), qPrintable(line.second));
    std::abort();
}

void check_experiment_type(Korvel& dialog)
{
    auto* generations = dialog.findChild<QSpinBox*>(QStringLiteral("generationSpinBox"));
    auto* stepsize = dialog.findChild<QSpinBox*>(QStringLiteral("stepsizeSpinBox"));
    if (!generations || !stepsize)
        fail("the dialog lacks its generation or step size box", dialog.settings_lines());
    if (!dialog.evolution &&
        (dialog.NGenerations != 1 || generations->isEnabled() || !stepsize->isEnabled()))
        fail("a learning experiment came back without its one generation", dialog.settings_lines());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korvel_fuzz::start_application();
    // The dialog reads and writes its settings in the working directory.
    if (!QDir::setCurrent(korvel_fuzz::scratch_dir()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvel_fuzz::write_file(kSettingsFile,
                            QByteArray(reinterpret_cast<const char*>(data), int(size)));
    QVector<QPair<QString, QString>> first_lines;
    {
        Korvel dialog(nullptr, "Korvel", true, {});
        check_experiment_type(dialog);
        first_lines = dialog.settings_lines();
        dialog.save_settings();
    }
    Korvel again(nullptr, "Korvel", true, {});
    check_experiment_type(again);
    if (again.settings_lines() != first_lines) {
        std::fprintf(stderr, "written and read back, the settings changed; before:\n");
        for (const auto& line : first_lines)
            std::fprintf(stderr, "  %s:%s\n", qPrintable(line.first), qPrintable(line.second));
        fail("after:", again.settings_lines());
    }
    return 0;
}
