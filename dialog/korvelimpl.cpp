#include "dialog/korvelimpl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLCDNumber>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>

#include "common/plain_warning.h"
#include "compiler/number_reader.h"
#include "dialog/settings_file.h"
#include "dialog/start_checks.h"

namespace {

const QString kSettingsFileName = QStringLiteral(".korvelrc");

QString openFileChooser(QWidget* parent, const QString& caption)
{
    return QFileDialog::getOpenFileName(parent, caption);
}

// One line of the settings file: how its member is written, and how a
// stored value reaches the member and then its widget.
struct SettingLine {
    QString key;
    std::function<QString()> write;
    std::function<void(const QString&)> apply;
};

// The widgets' signals are live while a value is applied: a widget whose
// value changes reports it to its slot, which overwrites the member. Whole
// numbers and truth values are read as the compiler reads a count, with
// the digits of every script and Unicode white space around them.
SettingLine intLine(const char* key, int& member, QSpinBox* box)
{
    return {QLatin1String(key), [&member] { return QString::number(member); },
            [&member, box](const QString& value) {
                member = readNumber(value);
                box->setValue(member);
            }};
}

SettingLine doubleLine(const char* key, double& member, QSpinBox* box)
{
    return {QLatin1String(key), [&member] { return format_double(member); },
            [&member, box](const QString& value) {
                member = leading_double(value);
                box->setValue(cut_to_int(member));
            }};
}

SettingLine boolLine(const char* key, bool& member, QCheckBox* box)
{
    return {QLatin1String(key), [&member] { return QString::number(member ? 1 : 0); },
            [&member, box](const QString& value) {
                member = readNumber(value) != 0;
                box->setChecked(member);
            }};
}

SettingLine textLine(const char* key, QString& member, QLineEdit* edit)
{
    return {QLatin1String(key), [&member] { return member; },
            [&member, edit](const QString& value) {
                member = value;
                edit->setText(member);
            }};
}

} // namespace

Korvel::FileChooser Korvel::chooseFile = openFileChooser;
void (*Korvel::warningBox)(const QString& caption, const QString& text) = show_plain_warning;

// The settings file's lines, in the file's order (ascending by key), each
// bound to this dialog's member and widget.
static QVector<SettingLine> settingLines(Korvel& d)
{
    SettingLine evolutionLine{
        QStringLiteral("[evolution]"), [&d] { return QString::number(d.evolution ? 1 : 0); },
        [&d](const QString& value) {
            d.evolution = readNumber(value) != 0;
            d.EvolutionComboBox->setCurrentIndex(d.evolution ? 0 : 1);
        }};
    return {
        doubleLine("[InitialValue]", d.InitialValue, d.initialSpinBox),
        intLine("[NConstraints]", d.NConstraints, d.constraintSpinBox),
        intLine("[NEquivalenceClasses]", d.NEquivalenceClasses, d.eqSpinBox),
        intLine("[NGenerations]", d.NGenerations, d.generationSpinBox),
        intLine("[NInputs]", d.NInputs, d.inputSpinBox),
        intLine("[NObservations]", d.NObservations, d.observationSpinBox),
        intLine("[NOutputs]", d.NOutputs, d.outputSpinBox),
        doubleLine("[Noise]", d.Noise, d.noiseSpinBox),
        doubleLine("[Plasticity]", d.Plasticity, d.plasticitySpinBox),
        intLine("[StepSize]", d.StepSize, d.stepsizeSpinBox),
        boolLine("[bi_eval]", d.bi_eval, d.bievalCheckBox),
        boolLine("[bi_learn]", d.bi_learn, d.bilearningCheckBox),
        textLine("[con_outputfile]", d.con_outputfile, d.rankingLineEdit),
        evolutionLine,
        textLine("[gen_outputfile]", d.gen_outputfile, d.freqLineEdit),
        textLine("[genfile]", d.genfile, d.genLineEdit),
        textLine("[scriptfile]", d.scriptfile, d.scriptLineEdit),
        textLine("[starfile]", d.starfile, d.conLineEdit),
    };
}

Korvel::Korvel(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : korvelBase(parent, name, modal, fl),
      NInputs(0),
      NOutputs(0),
      NConstraints(0),
      NGenerations(100),
      NEquivalenceClasses(1),
      NObservations(20000),
      StepSize(100),
      InitialValue(0),
      Noise(20),
      Plasticity(10),
      corpusTable(nullptr),
      generationsLCDNumber(nullptr),
      evolution(true),
      bi_eval(true),
      bi_learn(true)
{
    apply_settings(read_settings_file(kSettingsFileName));

    // Result windows: top level, hidden until a run shows them.
    corpusTable = new QTableWidget();
    corpusTable->setObjectName(QStringLiteral("Corpus"));
    generationsLCDNumber = new QLCDNumber(5);
    generationsLCDNumber->setObjectName(QStringLiteral("Generations"));
}

Korvel::~Korvel()
{
    delete corpusTable;
    delete generationsLCDNumber;
}

void Korvel::apply_settings(const QMap<QString, QString>& settings)
{
    for (const SettingLine& line : settingLines(*this)) {
        const auto found = settings.constFind(line.key);
        if (found != settings.constEnd())
            line.apply(*found);
    }
}

QVector<QPair<QString, QString>> Korvel::settings_lines()
{
    QVector<QPair<QString, QString>> lines;
    for (const SettingLine& line : settingLines(*this))
        lines.append({line.key, line.write()});
    return lines;
}

void Korvel::evolution_slot(const QString& type)
{
    if (type == QLatin1String("Evolution")) {
        evolution = true;
        generationSpinBox->setEnabled(true);
        stepsizeSpinBox->setEnabled(false);
        generationSpinBox->setValue(100);
        NGenerations = 100;
    } else {
        // The disabled generation box keeps showing its number; a learning
        // experiment is one generation all the same.
        evolution = false;
        generationSpinBox->setEnabled(false);
        stepsizeSpinBox->setEnabled(true);
        NGenerations = 1;
    }
}

void Korvel::bieval_slot(bool on)
{
    bi_eval = on;
}

void Korvel::bilearn_slot(bool on)
{
    bi_learn = on;
}

void Korvel::freqfile_slot(const QString& name)
{
    gen_outputfile = name;
}

void Korvel::genfile_slot(const QString& name)
{
    genfile = name;
}

void Korvel::rankingfile_slot(const QString& name)
{
    con_outputfile = name;
}

void Korvel::scriptfile_slot(const QString& name)
{
    scriptfile = name;
}

void Korvel::starfile_slot(const QString& name)
{
    starfile = name;
}

void Korvel::initial_slot(int value)
{
    InitialValue = value;
}

void Korvel::nconstraints_slot(int value)
{
    NConstraints = value;
}

void Korvel::neq_slot(int value)
{
    NEquivalenceClasses = value;
}

void Korvel::ngenerations_slot(int value)
{
    NGenerations = value;
}

void Korvel::ninput_slot(int value)
{
    NInputs = value;
}

void Korvel::nobservations_slot(int value)
{
    NObservations = value;
}

void Korvel::noise_slot(int value)
{
    Noise = value;
}

void Korvel::noutput_slot(int value)
{
    NOutputs = value;
}

void Korvel::plasticity_slot(int value)
{
    Plasticity = value;
}

void Korvel::stepsize_slot(int value)
{
    StepSize = value;
}

void Korvel::choose_file(const QString& caption, QString& setting, QLineEdit* edit)
{
    // A cancelled chooser gives an empty name and leaves the row as it was.
    const QString chosen = chooseFile(this, caption);
    if (chosen.isEmpty())
        return;
    setting = chosen;
    edit->setText(setting);
    edit->setCursorPosition(0);
    edit->deselect();
}

void Korvel::freqfileDialogslot()
{
    choose_file(QStringLiteral("frequencies file"), gen_outputfile, freqLineEdit);
}

void Korvel::genfileDialogslot()
{
    choose_file(QStringLiteral("open GEN file"), genfile, genLineEdit);
}

void Korvel::rankingfileDialogslot()
{
    choose_file(QStringLiteral("rankings file"), con_outputfile, rankingLineEdit);
}

void Korvel::scriptfileDialogslot()
{
    choose_file(QStringLiteral("open scriptfile"), scriptfile, scriptLineEdit);
}

void Korvel::starfileDialogslot()
{
    choose_file(QStringLiteral("open starfile"), starfile, conLineEdit);
}

void Korvel::save_settings()
{
    // A file that cannot be written keeps its old content whole; the run
    // goes on regardless, since its outputs may well lie elsewhere.
    QString problem;
    if (!write_settings_file(kSettingsFileName, settings_lines(), &problem) && !problem.isEmpty())
        warningBox(QStringLiteral("Warning"), problem);
}

QString Korvel::start_problem() const
{
    const NamedFile gen{QStringLiteral("GEN file"), genfile};
    const NamedFile script{QStringLiteral("scriptfile"), scriptfile};
    const NamedFile star{QStringLiteral("starfile"), starfile};
    const NamedFile frequencies{QStringLiteral("frequencies file"), gen_outputfile};
    const NamedFile rankings{QStringLiteral("rankings file"), con_outputfile};
    const NamedFile settings{QStringLiteral("settings file"), kSettingsFileName};
    QString problem = unstorable_name_problem({gen, script, star, frequencies, rankings});
    if (problem.isEmpty())
        problem = overwritten_file_problem({rankings, frequencies}, {gen, star, script, settings});
    return problem;
}

QString Korvel::compile_problem() const
{
    const NamedFile script{QStringLiteral("scriptfile"), scriptfile};
    const NamedFile star{QStringLiteral("starfile"), starfile};
    QString problem = unstorable_name_problem({script, star});
    // The compiler itself refuses the script; the GEN file and the settings
    // are the dialog's to know.
    if (problem.isEmpty())
        problem = overwritten_file_problem(
            {star}, {{QStringLiteral("GEN file"), genfile}, {QStringLiteral("settings file"), kSettingsFileName}});
    return problem;
}

void Korvel::run_slot()
{
    // Checked before anything is written: a refused start touches no file.
    const QString problem = start_problem();
    if (!problem.isEmpty()) {
        warningBox(QStringLiteral("Warning"), problem);
        return;
    }
    // Saved before the run, so a run that finds no usable input still
    // keeps the settings.
    save_settings();
    run_experiment();
}
