/*
 * Declares the main dialog's form class. Every widget pointer is public, so that code outside the
 * class, such as a subclass, can read and set the controls directly; the row and frame layouts are
 * protected. The constructor fills all of these through the private builders. The virtual slots
 * are what makeConnections wires the widgets to.
 */
#ifndef KORVEL_DIALOG_KORVEL_H
#define KORVEL_DIALOG_KORVEL_H

#include <QDialog>

// Forward declarations suffice because the class holds only pointers; korvel.cpp includes the full
// headers.
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// The form of the main dialog: every widget, its initial value, the
// connections and the tab order. Its slots only complain; the class Korvel
// overrides all of them and keeps the settings.
class korvelBase : public QDialog {
    Q_OBJECT

public:
    korvelBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl);
    ~korvelBase() override;

    // The tab widget holds the pages tab, tab_2 and tab_3, shown as OT system, Files and
    // Experiment.
    QTabWidget* TabWidget2;
    QWidget* tab;
    QLabel* inputLabel;
    QSpinBox* inputSpinBox;
    QLabel* outputLabel;
    QSpinBox* outputSpinBox;
    QLabel* TextLabel3;
    QSpinBox* constraintSpinBox;
    QLabel* TextLabel4;
    QSpinBox* eqSpinBox;
    QWidget* tab_2;
    QLabel* genTextLabel;
    QToolButton* genToolButton;
    QLineEdit* genLineEdit;
    QLabel* scriptTextLabel;
    QToolButton* scriptToolButton;
    QLineEdit* scriptLineEdit;
    QLabel* conTextLabel;
    QToolButton* conToolButton;
    QLineEdit* conLineEdit;
    QLabel* freqTextLabel;
    QToolButton* freqToolButton;
    QLineEdit* freqLineEdit;
    QLabel* rankingTextLabel;
    QToolButton* rankingToolButton;
    QLineEdit* rankingLineEdit;
    QPushButton* CompilePushButton;
    QWidget* tab_3;
    // The Experiment page's controls, declared in the order they are built, not in the grid order
    // they show in.
    QSpinBox* generationSpinBox;
    QCheckBox* bilearningCheckBox;
    QSpinBox* noiseSpinBox;
    QLabel* noiseTextLabel2;
    QSpinBox* observationSpinBox;
    QLabel* EvolutionLabel;
    QLabel* initialTextLabel;
    QSpinBox* plasticitySpinBox;
    QLabel* plasticityLabel2;
    QSpinBox* stepsizeSpinBox;
    QLabel* observationTextLabel;
    QLabel* TextLabel1;
    QLabel* plasticityTextLabel;
    QComboBox* EvolutionComboBox;
    QCheckBox* bievalCheckBox;
    QLabel* generationTextLabel;
    QLabel* TextLabel1_3;
    QSpinBox* initialSpinBox;
    // Start and Quit sit below the tabs on the outer frame; Quit is wired to reject.
    QPushButton* startPushButton;
    QPushButton* quitPushButton;

public slots:
    // Virtual, and connected through member pointers, so an override in a subclass is what each
    // signal calls.
    virtual void bieval_slot(bool);
    virtual void bilearn_slot(bool);
    virtual void evolution_slot(const QString&);
    virtual void freqfileDialogslot();
    virtual void freqfile_slot(const QString&);
    virtual void genfileDialogslot();
    virtual void genfile_slot(const QString&);
    virtual void initial_slot(int);
    virtual void nconstraints_slot(int);
    virtual void neq_slot(int);
    virtual void compile_slot();
    virtual void ngenerations_slot(int);
    virtual void ninput_slot(int);
    virtual void nobservations_slot(int);
    virtual void noise_slot(int);
    virtual void noutput_slot(int);
    virtual void plasticity_slot(int);
    virtual void rankingfileDialogslot();
    virtual void rankingfile_slot(const QString&);
    virtual void run_slot();
    virtual void scriptfileDialogslot();
    virtual void scriptfile_slot(const QString&);
    virtual void starfileDialogslot();
    virtual void starfile_slot(const QString&);
    virtual void stepsize_slot(int);

protected:
    // Set once by the constructor; each is owned by the frame or layout it was installed in or
    // added to.
    QVBoxLayout* Layout19Layout;
    QVBoxLayout* Layout70Layout;
    QHBoxLayout* inputRowLayout;
    QHBoxLayout* outputRowLayout;
    QHBoxLayout* constraintRowLayout;
    QHBoxLayout* eqRowLayout;
    QVBoxLayout* Layout18Layout;
    QHBoxLayout* genRowLayout;
    QHBoxLayout* scriptRowLayout;
    QHBoxLayout* conRowLayout;
    QHBoxLayout* freqRowLayout;
    QHBoxLayout* rankingRowLayout;
    QHBoxLayout* compileRowLayout;
    QGridLayout* Layout20Layout;
    QHBoxLayout* noiseRowLayout;
    QHBoxLayout* plasticityRowLayout;
    QHBoxLayout* buttonRowLayout;

private:
    // Called once each by the constructor, in this order: the three pages, then the button row,
    // which needs Layout19Layout, then the connections and the tab chain, which need every widget
    // pointer set.
    void buildSizesPage();
    void buildFilesPage();
    void buildExperimentPage();
    void buildButtonRow(QWidget* frame);
    void makeConnections();
    void chainTabOrder();
};

#endif
