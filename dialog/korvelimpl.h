#ifndef KORVEL_DIALOG_KORVELIMPL_H
#define KORVEL_DIALOG_KORVELIMPL_H

#include <QPair>
#include <QString>
#include <QVector>

#include "dialog/korvel.h"

class Korvelrun;
class QLCDNumber;
class QLineEdit;
class QTableWidget;
class QuorrinRun;

// The main dialog as the program uses it: the form plus the 18 settings,
// which persist in ".korvelrc" in the working directory.
class Korvel : public korvelBase {
    Q_OBJECT

public:
    Korvel(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl);
    ~Korvel() override;

    // Shows an open-file chooser and returns the chosen name, or an empty
    // one when the user cancels. Replaceable so that the dialog can be
    // driven without a modal chooser.
    using FileChooser = QString (*)(QWidget* parent, const QString& caption);
    static FileChooser chooseFile;

    // Every message of the dialog's own goes through here (caption
    // "Warning"); replaceable so that tests can read the boxes.
    static void (*warningBox)(const QString& caption, const QString& text);

    // The settings file's lines as "&Start" writes them, in the file's order.
    QVector<QPair<QString, QString>> settings_lines();
    // Writes ".korvelrc" in the working directory from the members; the
    // first step of "&Start" once its checks have passed.
    void save_settings();

    // Why "&Start" or "&Compile" must not go ahead with these file names;
    // empty when they may.
    QString start_problem() const;
    QString compile_problem() const;

    // What "&Compile" and "&Start" hand over: copies of the members, with
    // noise and plasticity scaled from the boxes' units to the engine's.
    void fill_compiler(QuorrinRun& compiler) const;
    void fill_experiment(Korvelrun& experiment) const;

    int NInputs;
    int NOutputs;
    int NConstraints;
    int NGenerations;
    int NEquivalenceClasses;
    int NObservations;
    int StepSize;
    double InitialValue;
    double Noise;      // tenths, as the noise box shows it
    double Plasticity; // thousandths, as the plasticity box shows it
    QTableWidget* corpusTable;
    QLCDNumber* generationsLCDNumber;
    QString genfile;
    QString con_outputfile;
    QString gen_outputfile;
    QString scriptfile;
    QString starfile;
    bool evolution;
    bool bi_eval;
    bool bi_learn;

public slots:
    void evolution_slot(const QString&) override;
    void bieval_slot(bool) override;
    void bilearn_slot(bool) override;
    void freqfileDialogslot() override;
    void freqfile_slot(const QString&) override;
    void scriptfileDialogslot() override;
    void scriptfile_slot(const QString&) override;
    void starfileDialogslot() override;
    void starfile_slot(const QString&) override;
    void genfileDialogslot() override;
    void genfile_slot(const QString&) override;
    void rankingfileDialogslot() override;
    void rankingfile_slot(const QString&) override;
    void initial_slot(int) override;
    void nconstraints_slot(int) override;
    void neq_slot(int) override;
    void ngenerations_slot(int) override;
    void ninput_slot(int) override;
    void nobservations_slot(int) override;
    void noise_slot(int) override;
    void noutput_slot(int) override;
    void plasticity_slot(int) override;
    void stepsize_slot(int) override;
    void compile_slot() override;
    void run_slot() override;

private:
    void apply_settings(const QMap<QString, QString>& settings);
    void choose_file(const QString& caption, QString& setting, QLineEdit* edit);
    void run_experiment();
};

#endif
