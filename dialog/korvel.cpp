/*
 * Builds the main dialog's form in code: three tab pages of labelled controls inside one fixed
 * outer frame, with Start and Quit below the tabs. Each page holds a frame placed by absolute
 * geometry and filled by a layout. growToLayout and growOnPage then enlarge frames, pages and
 * finally the dialog wherever the current font needs more room than the fixed sizes give. Widgets
 * get their initial values before makeConnections runs, so construction runs no slot.
 * chainTabOrder links the focus chain across all pages last. The slots defined here only log a
 * warning.
 */
#include "dialog/korvel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every layout of the form packs its items 6 pixels apart with no border.
template <typename Layout>
Layout* tight(Layout* layout)
{
    // Returns the same layout, so a new layout can be created and styled in one expression, as
    // newRow does.
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QHBoxLayout* newRow()
{
    // The row has no parent until addLayout puts it into a frame's layout, which then owns it;
    // every caller here does so.
    return tight(new QHBoxLayout());
}

void addSpacer(QBoxLayout* row)
{
    // The expanding spacer pushes the items on its two sides apart: a label to the left, its
    // control to the right.
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

QWidget* newFrame(QWidget* parent, const char* name, const QRect& geometry)
{
    QWidget* frame = new QWidget(parent);
    frame->setObjectName(QString::fromLatin1(name));
    // The frame is placed absolutely on its parent; only the layout installed on it later arranges
    // what it holds.
    frame->setGeometry(geometry);
    return frame;
}

// Fonts differ from one toolkit and platform to the next: where a frame's
// rows need more room than its fixed geometry gives, the frame grows to
// what its layout needs, from the same corner, and a frame whose rows fit
// keeps its size.
void growToLayout(QWidget* frame)
{
    // Polishing first applies the style and font, so the layout's minimum size is measured as the
    // frame will be drawn.
    frame->ensurePolished();
    // expandedTo takes the larger value in each dimension: a 320x230 frame whose layout needs
    // 340x210 becomes 340x230.
    frame->resize(frame->size().expandedTo(frame->layout()->minimumSize()));
}

// A frame on a page of the tab widget: the page asks for room enough to
// hold it, so that the outer frame grows if the page cannot.
void growOnPage(QWidget* frame)
{
    growToLayout(frame);
    QWidget* page = frame->parentWidget();
    // The page's minimum is the frame's far corner in page coordinates: Layout70 at (5,12), if it
    // stays 320x230, asks for 325x242. The frame must have a parent and a layout.
    page->setMinimumSize(QSize(frame->x() + frame->width(), frame->y() + frame->height()));
}

template <typename W>
W* named(W* widget, const char* name)
{
    // Returns the widget with its own type, so creation, naming and assignment to a typed member
    // fit one line.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

korvelBase::korvelBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // A null name gives the object name korvelBase.
    setObjectName(QString::fromLatin1(name ? name : "korvelBase"));
    setModal(modal);
    // The outer frame's place inside the dialog fixes the margins that the dialog keeps around it
    // after any growth.
    const QSize dialogSize(390, 344);
    const QRect outerFrame(22, 12, 350, 320);
    resize(dialogSize);
    setWindowTitle(tr("korvel"));

    // The dialog itself has no layout, so this frame keeps its place and
    // size however the dialog is resized.
    QWidget* Layout19 = newFrame(this, "Layout19", outerFrame);
    // Constructing the layout with the frame installs it there, so growToLayout can read it later.
    Layout19Layout = tight(new QVBoxLayout(Layout19));

    TabWidget2 = named(new QTabWidget(Layout19), "TabWidget2");
    // Each build step appends its page with addTab, so this call order is the order of the tabs.
    buildSizesPage();
    buildFilesPage();
    buildExperimentPage();

    Layout19Layout->addWidget(TabWidget2);
    // The button row goes into the same vertical layout after the tab widget, so it sits below the
    // pages.
    buildButtonRow(Layout19);
    // The pages now ask for what their frames hold; should the outer frame
    // grow for them, the dialog grows with it and keeps its margins.
    growToLayout(Layout19);
    // The right and bottom of a QRect are its last pixels, so the margins are 390-371-1 = 18 and
    // 344-331-1 = 12. An outer frame grown to 370 wide ends at 391, and the dialog becomes 392+18
    // = 410 wide.
    const QSize margins(dialogSize.width() - outerFrame.right() - 1,
                        dialogSize.height() - outerFrame.bottom() - 1);
    // expandedTo keeps at least 390x344, so the dialog never ends smaller than its design size.
    resize(dialogSize.expandedTo(
        QSize(Layout19->geometry().right() + 1, Layout19->geometry().bottom() + 1) + margins));

    // Connections come last: every initial value above is already in place,
    // so building the form runs no slot.
    makeConnections();
    // The chain needs every widget pointer set, so it runs after all pages and the button row
    // exist.
    chainTabOrder();
}

korvelBase::~korvelBase() = default;

void korvelBase::buildSizesPage()
{
    // The page starts as a child of the tab widget; addTab then places it among the pages.
    tab = named(new QWidget(TabWidget2), "tab");
    QWidget* Layout70 = newFrame(tab, "Layout70", QRect(5, 12, 320, 230));
    Layout70Layout = tight(new QVBoxLayout(Layout70));

    // The fields are references to the member pointers, so assigning r.row, r.label and r.box in
    // the loop sets the dialog's members, even through a const row.
    struct SizeRow {
        QHBoxLayout*& row;
        QLabel*& label;
        const char* labelName;
        QString text;
        QSpinBox*& box;
        const char* boxName;
        int value;
    };
    // The equivalence class box starts at 1, the other three at 0.
    const SizeRow rows[] = {
        {inputRowLayout, inputLabel, "inputLabel", tr("number of inputs"), inputSpinBox,
         "inputSpinBox", 0},
        {outputRowLayout, outputLabel, "outputLabel", tr("number of outputs"), outputSpinBox,
         "outputSpinBox", 0},
        {constraintRowLayout, TextLabel3, "TextLabel3", tr("number of constraints"),
         constraintSpinBox, "constraintSpinBox", 0},
        {eqRowLayout, TextLabel4, "TextLabel4", tr("number of \nequivalence classes"), eqSpinBox,
         "eqSpinBox", 1},
    };
    // Rows are added in array order, which is their order from top to bottom.
    for (const SizeRow& r : rows) {
        r.row = newRow();
        r.label = named(new QLabel(Layout70), r.labelName);
        r.label->setText(r.text);
        r.row->addWidget(r.label);
        addSpacer(r.row);
        // The box's own range 0 to 99 and step 1 are the ones wanted.
        r.box = named(new QSpinBox(Layout70), r.boxName);
        r.box->setValue(r.value);
        r.row->addWidget(r.box);
        Layout70Layout->addLayout(r.row);
    }
    // Measured only after the last row is in, so the page's minimum covers all four rows.
    growOnPage(Layout70);
    TabWidget2->addTab(tab, tr("&OT system"));
}

void korvelBase::buildFilesPage()
{
    tab_2 = named(new QWidget(TabWidget2), "tab_2");
    QWidget* Layout18 = newFrame(tab_2, "Layout18", QRect(5, 12, 323, 230));
    Layout18Layout = tight(new QVBoxLayout(Layout18));

    // Like SizeRow, references to the member pointers, here for a label, a browse button and a
    // line edit per row.
    struct FileRow {
        QHBoxLayout*& row;
        QLabel*& label;
        const char* labelName;
        QString text;
        QToolButton*& button;
        const char* buttonName;
        QLineEdit*& edit;
        const char* editName;
    };
    const FileRow rows[] = {
        {genRowLayout, genTextLabel, "genTextLabel", tr("GEN <-"), genToolButton,
         "genToolButton", genLineEdit, "genLineEdit"},
        {scriptRowLayout, scriptTextLabel, "scriptTextLabel", tr("scriptfile <-"),
         scriptToolButton, "scriptToolButton", scriptLineEdit, "scriptLineEdit"},
        {conRowLayout, conTextLabel, "conTextLabel", tr("starfile <->"), conToolButton,
         "conToolButton", conLineEdit, "conLineEdit"},
        {freqRowLayout, freqTextLabel, "freqTextLabel", tr("frequencies ->"), freqToolButton,
         "freqToolButton", freqLineEdit, "freqLineEdit"},
        {rankingRowLayout, rankingTextLabel, "rankingTextLabel", tr("rankings ->"),
         rankingToolButton, "rankingToolButton", rankingLineEdit, "rankingLineEdit"},
    };
    for (const FileRow& r : rows) {
        r.row = newRow();
        r.label = named(new QLabel(Layout18), r.labelName);
        r.label->setText(r.text);
        r.row->addWidget(r.label);
        addSpacer(r.row);
        r.button = named(new QToolButton(Layout18), r.buttonName);
        r.button->setText(tr("..."));
        // Tool buttons would take tab focus here and break the keyboard chain.
        r.button->setFocusPolicy(Qt::NoFocus);
        r.row->addWidget(r.button);
        r.edit = named(new QLineEdit(Layout18), r.editName);
        // The edit asks for at least 200 pixels of width; if label, button, edit and spacing
        // exceed the 323-pixel frame, growOnPage widens it.
        r.edit->setMinimumSize(200, 0);
        r.edit->setText(QString());
        r.row->addWidget(r.edit);
        Layout18Layout->addLayout(r.row);
    }

    // Two spacers around the Compile button center it in its row.
    compileRowLayout = newRow();
    addSpacer(compileRowLayout);
    CompilePushButton = named(new QPushButton(Layout18), "CompilePushButton");
    CompilePushButton->setText(tr("&Compile"));
    compileRowLayout->addWidget(CompilePushButton);
    addSpacer(compileRowLayout);
    Layout18Layout->addLayout(compileRowLayout);
    // Measured after the compile row, the last item of the page.
    growOnPage(Layout18);

    TabWidget2->addTab(tab_2, tr("&Files"));
}

void korvelBase::buildExperimentPage()
{
    tab_3 = named(new QWidget(TabWidget2), "tab_3");
    QWidget* Layout20 = newFrame(tab_3, "Layout20", QRect(10, 10, 320, 230));
    // Labels go in column 0 and controls in column 1, in rows 0 to 7: type, step size,
    // observations, noise, plasticity, initial ranking, generations, and in row 7 the two check
    // boxes side by side. The grid cell, not the order of the calls below, decides where each
    // widget appears.
    Layout20Layout = tight(new QGridLayout(Layout20));

    // Range and step before the value: a value set first would be cut to
    // the box's default range.
    generationSpinBox = named(new QSpinBox(Layout20), "generationSpinBox");
    generationSpinBox->setMaximum(100000);
    generationSpinBox->setMinimum(1);
    generationSpinBox->setSingleStep(10);
    // With the default maximum 99, this 100 would have become 99 had it been set before
    // setMaximum.
    generationSpinBox->setValue(100);
    Layout20Layout->addWidget(generationSpinBox, 6, 1);

    bilearningCheckBox = named(new QCheckBox(Layout20), "bilearningCheckBox");
    bilearningCheckBox->setText(tr("bidirectional learning"));
    bilearningCheckBox->setChecked(true);
    Layout20Layout->addWidget(bilearningCheckBox, 7, 1);

    noiseRowLayout = newRow();
    noiseSpinBox = named(new QSpinBox(Layout20), "noiseSpinBox");
    noiseSpinBox->setMaximum(1000);
    noiseSpinBox->setMinimum(1);
    noiseSpinBox->setSingleStep(1);
    // The box holds whole numbers; the label *0.1 beside it gives the scale, so 20 reads as 2.0.
    noiseSpinBox->setValue(20);
    noiseRowLayout->addWidget(noiseSpinBox);
    noiseTextLabel2 = named(new QLabel(Layout20), "noiseTextLabel2");
    noiseTextLabel2->setText(tr("*0.1"));
    noiseRowLayout->addWidget(noiseTextLabel2);
    // The box and its scale label share one grid cell through a nested row.
    Layout20Layout->addLayout(noiseRowLayout, 3, 1);

    observationSpinBox = named(new QSpinBox(Layout20), "observationSpinBox");
    observationSpinBox->setMaximum(1000000);
    // 0 is allowed here, unlike generations, noise and plasticity, whose minimum is 1.
    observationSpinBox->setMinimum(0);
    observationSpinBox->setSingleStep(1000);
    observationSpinBox->setValue(20000);
    Layout20Layout->addWidget(observationSpinBox, 2, 1);

    EvolutionLabel = named(new QLabel(Layout20), "EvolutionLabel");
    EvolutionLabel->setText(tr("type of experiment"));
    Layout20Layout->addWidget(EvolutionLabel, 0, 0);

    initialTextLabel = named(new QLabel(Layout20), "initialTextLabel");
    initialTextLabel->setText(tr("initial ranking"));
    Layout20Layout->addWidget(initialTextLabel, 5, 0);

    plasticityRowLayout = newRow();
    plasticitySpinBox = named(new QSpinBox(Layout20), "plasticitySpinBox");
    plasticitySpinBox->setMaximum(1000);
    plasticitySpinBox->setMinimum(1);
    plasticitySpinBox->setSingleStep(10);
    plasticitySpinBox->setValue(10);
    plasticityRowLayout->addWidget(plasticitySpinBox);
    plasticityLabel2 = named(new QLabel(Layout20), "plasticityLabel2");
    // Like the noise label, *0.001 scales plasticity: the initial 10 reads as 0.01.
    plasticityLabel2->setText(tr("*0.001"));
    plasticityRowLayout->addWidget(plasticityLabel2);
    Layout20Layout->addLayout(plasticityRowLayout, 4, 1);

    // The lower bound 0 is the box's own.
    stepsizeSpinBox = named(new QSpinBox(Layout20), "stepsizeSpinBox");
    stepsizeSpinBox->setSingleStep(100);
    stepsizeSpinBox->setMaximum(10000);
    stepsizeSpinBox->setValue(100);
    // Disabled from the start, the box takes no user input and no keyboard focus, though it is
    // still listed in the tab chain below.
    stepsizeSpinBox->setEnabled(false);
    Layout20Layout->addWidget(stepsizeSpinBox, 1, 1);

    observationTextLabel = named(new QLabel(Layout20), "observationTextLabel");
    observationTextLabel->setText(tr("number of observations"));
    Layout20Layout->addWidget(observationTextLabel, 2, 0);

    TextLabel1 = named(new QLabel(Layout20), "TextLabel1");
    TextLabel1->setText(tr("step size"));
    Layout20Layout->addWidget(TextLabel1, 1, 0);

    plasticityTextLabel = named(new QLabel(Layout20), "plasticityTextLabel");
    plasticityTextLabel->setText(tr("plasticity"));
    Layout20Layout->addWidget(plasticityTextLabel, 4, 0);

    EvolutionComboBox = named(new QComboBox(Layout20), "EvolutionComboBox");
    // Not editable, so only the two items below can be chosen: index 0 Evolution, index 1
    // Learning. The first addItem makes Evolution current before any connection exists.
    EvolutionComboBox->setEditable(false);
    EvolutionComboBox->addItem(tr("Evolution"));
    EvolutionComboBox->addItem(tr("Learning"));
    Layout20Layout->addWidget(EvolutionComboBox, 0, 1);

    bievalCheckBox = named(new QCheckBox(Layout20), "bievalCheckBox");
    bievalCheckBox->setText(tr("bidirectional evaluation"));
    // Both check boxes start checked; toggled is not connected yet, so neither slot runs.
    bievalCheckBox->setChecked(true);
    Layout20Layout->addWidget(bievalCheckBox, 7, 0);

    generationTextLabel = named(new QLabel(Layout20), "generationTextLabel");
    generationTextLabel->setText(tr("number of generations"));
    Layout20Layout->addWidget(generationTextLabel, 6, 0);

    TextLabel1_3 = named(new QLabel(Layout20), "TextLabel1_3");
    TextLabel1_3->setText(tr("noise"));
    Layout20Layout->addWidget(TextLabel1_3, 3, 0);

    // Range and step only: the box's own value 0 is the initial ranking.
    initialSpinBox = named(new QSpinBox(Layout20), "initialSpinBox");
    initialSpinBox->setMaximum(100);
    initialSpinBox->setMinimum(0);
    initialSpinBox->setSingleStep(10);
    Layout20Layout->addWidget(initialSpinBox, 5, 1);
    growOnPage(Layout20);

    TabWidget2->addTab(tab_3, tr("&Experiment"));
}

void korvelBase::buildButtonRow(QWidget* frame)
{
    buttonRowLayout = newRow();
    // Start and Quit are children of the outer frame, not of a page, so they stay visible
    // whichever tab is shown.
    startPushButton = named(new QPushButton(frame), "startPushButton");
    startPushButton->setText(tr("&Start"));
    buttonRowLayout->addWidget(startPushButton);
    addSpacer(buttonRowLayout);
    quitPushButton = named(new QPushButton(frame), "quitPushButton");
    quitPushButton->setText(tr("&Quit"));
    buttonRowLayout->addWidget(quitPushButton);
    Layout19Layout->addLayout(buttonRowLayout);
}

void korvelBase::makeConnections()
{
    // Quit rejects the dialog, which hides it with the result Rejected. Each connection takes a
    // pointer to a virtual slot, so where a subclass overrides a slot, its override receives the
    // signal.
    connect(quitPushButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(inputSpinBox, &QSpinBox::valueChanged, this, &korvelBase::ninput_slot);
    connect(outputSpinBox, &QSpinBox::valueChanged, this, &korvelBase::noutput_slot);
    connect(constraintSpinBox, &QSpinBox::valueChanged, this, &korvelBase::nconstraints_slot);
    connect(eqSpinBox, &QSpinBox::valueChanged, this, &korvelBase::neq_slot);
    connect(genLineEdit, &QLineEdit::textChanged, this, &korvelBase::genfile_slot);
    connect(conLineEdit, &QLineEdit::textChanged, this, &korvelBase::starfile_slot);
    connect(freqLineEdit, &QLineEdit::textChanged, this, &korvelBase::freqfile_slot);
    connect(rankingLineEdit, &QLineEdit::textChanged, this, &korvelBase::rankingfile_slot);
    connect(observationSpinBox, &QSpinBox::valueChanged, this, &korvelBase::nobservations_slot);
    connect(noiseSpinBox, &QSpinBox::valueChanged, this, &korvelBase::noise_slot);
    connect(plasticitySpinBox, &QSpinBox::valueChanged, this, &korvelBase::plasticity_slot);
    connect(initialSpinBox, &QSpinBox::valueChanged, this, &korvelBase::initial_slot);
    connect(generationSpinBox, &QSpinBox::valueChanged, this, &korvelBase::ngenerations_slot);
    connect(bievalCheckBox, &QCheckBox::toggled, this, &korvelBase::bieval_slot);
    connect(bilearningCheckBox, &QCheckBox::toggled, this, &korvelBase::bilearn_slot);
    connect(genToolButton, &QToolButton::clicked, this, &korvelBase::genfileDialogslot);
    connect(conToolButton, &QToolButton::clicked, this, &korvelBase::starfileDialogslot);
    connect(freqToolButton, &QToolButton::clicked, this, &korvelBase::freqfileDialogslot);
    connect(rankingToolButton, &QToolButton::clicked, this, &korvelBase::rankingfileDialogslot);
    connect(startPushButton, &QPushButton::clicked, this, &korvelBase::run_slot);
    // The step size box is connected though disabled: a value set in code still emits
    // valueChanged.
    connect(stepsizeSpinBox, &QSpinBox::valueChanged, this, &korvelBase::stepsize_slot);
    // Only the current item changing sets the type, so the type is always
    // what the box shows: an entry highlighted in the open list and left
    // with Escape, or the current entry chosen again, changes nothing.
    // Loading a stored learning experiment reaches the slot the same way.
    connect(EvolutionComboBox, &QComboBox::currentTextChanged, this, &korvelBase::evolution_slot);
    connect(scriptLineEdit, &QLineEdit::textChanged, this, &korvelBase::scriptfile_slot);
    connect(scriptToolButton, &QToolButton::clicked, this, &korvelBase::scriptfileDialogslot);
    connect(CompilePushButton, &QPushButton::clicked, this, &korvelBase::compile_slot);
}

void korvelBase::chainTabOrder()
{
    // Focus moves in this order, across all three pages; the tool buttons are left out, as they
    // take no focus.
    QWidget* const chain[] = {
        TabWidget2,         inputSpinBox,       outputSpinBox,     constraintSpinBox,
        eqSpinBox,          startPushButton,    quitPushButton,    genLineEdit,
        scriptLineEdit,     conLineEdit,        freqLineEdit,      rankingLineEdit,
        CompilePushButton,  EvolutionComboBox,  stepsizeSpinBox,   observationSpinBox,
        noiseSpinBox,       plasticitySpinBox,  initialSpinBox,    generationSpinBox,
        bievalCheckBox,     bilearningCheckBox,
    };
    // setTabOrder links each pair, so 22 widgets need 21 calls; i + 1 < size stops before the
    // last.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// This slot and every slot below only logs its own signature with qWarning and returns.
void korvelBase::bieval_slot(bool)
{
    qWarning("korvelBase::bieval_slot(bool): Not implemented yet!");
}

void korvelBase::bilearn_slot(bool)
{
    qWarning("korvelBase::bilearn_slot(bool): Not implemented yet!");
}

// Receives the combo box's current text, Evolution or Learning.
void korvelBase::evolution_slot(const QString&)
{
    qWarning("korvelBase::evolution_slot(const QString&): Not implemented yet!");
}

void korvelBase::freqfileDialogslot()
{
    qWarning("korvelBase::freqfileDialogslot(): Not implemented yet!");
}

void korvelBase::freqfile_slot(const QString&)
{
    qWarning("korvelBase::freqfile_slot(const QString&): Not implemented yet!");
}

void korvelBase::genfileDialogslot()
{
    qWarning("korvelBase::genfileDialogslot(): Not implemented yet!");
}

void korvelBase::genfile_slot(const QString&)
{
    qWarning("korvelBase::genfile_slot(const QString&): Not implemented yet!");
}

void korvelBase::initial_slot(int)
{
    qWarning("korvelBase::initial_slot(int): Not implemented yet!");
}

void korvelBase::nconstraints_slot(int)
{
    qWarning("korvelBase::nconstraints_slot(int): Not implemented yet!");
}

void korvelBase::neq_slot(int)
{
    qWarning("korvelBase::neq_slot(int): Not implemented yet!");
}

// Reached from the Files page's Compile button.
void korvelBase::compile_slot()
{
    qWarning("korvelBase::compile_slot(): Not implemented yet!");
}

void korvelBase::ngenerations_slot(int)
{
    qWarning("korvelBase::ngenerations_slot(int): Not implemented yet!");
}

void korvelBase::ninput_slot(int)
{
    qWarning("korvelBase::ninput_slot(int): Not implemented yet!");
}

void korvelBase::nobservations_slot(int)
{
    qWarning("korvelBase::nobservations_slot(int): Not implemented yet!");
}

void korvelBase::noise_slot(int)
{
    qWarning("korvelBase::noise_slot(int): Not implemented yet!");
}

void korvelBase::noutput_slot(int)
{
    qWarning("korvelBase::noutput_slot(int): Not implemented yet!");
}

void korvelBase::plasticity_slot(int)
{
    qWarning("korvelBase::plasticity_slot(int): Not implemented yet!");
}

void korvelBase::rankingfileDialogslot()
{
    qWarning("korvelBase::rankingfileDialogslot(): Not implemented yet!");
}

void korvelBase::rankingfile_slot(const QString&)
{
    qWarning("korvelBase::rankingfile_slot(const QString&): Not implemented yet!");
}

// Reached from the Start button below the tabs.
void korvelBase::run_slot()
{
    qWarning("korvelBase::run_slot(): Not implemented yet!");
}

void korvelBase::scriptfileDialogslot()
{
    qWarning("korvelBase::scriptfileDialogslot(): Not implemented yet!");
}

void korvelBase::scriptfile_slot(const QString&)
{
    qWarning("korvelBase::scriptfile_slot(const QString&): Not implemented yet!");
}

void korvelBase::starfileDialogslot()
{
    qWarning("korvelBase::starfileDialogslot(): Not implemented yet!");
}

void korvelBase::starfile_slot(const QString&)
{
    qWarning("korvelBase::starfile_slot(const QString&): Not implemented yet!");
}

// Reached when the step size box changes value, whether set by code or, once enabled, by the user.
void korvelBase::stepsize_slot(int)
{
    qWarning("korvelBase::stepsize_slot(int): Not implemented yet!");
}
