/*
 * Checks the generated form korvelBase against what a user first meets: widget defaults, every
 * shown text and the context it is translated in, how the layouts nest and where they sit, the
 * signal connections, the warnings the default slot bodies print, and the tab order. Each test
 * builds its own dialog on the heap and owns it through a unique_ptr, so no widget state carries
 * from one test to the next. Only the static lists of the support helpers are shared, and
 * WarningCollector clears its list when constructed. Layout checks go through drawLayout, which
 * turns a layout into text and checks spacing, margins and spacers on the way.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "dialog/korvel.h"
#include "dialog_test_support.h"

namespace {

// Builds a modal form with no parent, so the caller owns the returned pointer. A null name leaves
// the object name to the form itself.
korvelBase* newForm(const char* name = nullptr)
{
    return new korvelBase(nullptr, name, true, Qt::WindowFlags());
}

TEST(Form, ObjectNameFallsBackToClassName)
{
    std::unique_ptr<korvelBase> unnamed(newForm());
    std::unique_ptr<korvelBase> named(newForm("Korvel"));
    // With no name given, the object name falls back to the class name. The window title stays
    // "korvel" whatever name is passed.
    EXPECT_EQ(unnamed->objectName(), "korvelBase");
    EXPECT_EQ(named->objectName(), "Korvel");
    EXPECT_TRUE(named->isModal());
    EXPECT_EQ(named->windowTitle(), "korvel");
    // Read before the dialog is ever shown, so this is the size the form sets for itself, not one
    // a layout chose.
    EXPECT_EQ(named->size(), QSize(390, 344));
}

TEST(Form, SpinBoxesStartWithTheirRangesStepsAndValues)
{
    std::unique_ptr<korvelBase> f(newForm());
    struct Box {
        QSpinBox* box;
        const char* name;
        int minimum, maximum, step, value;
        bool enabled;
    };
    // Each row holds the box, its object name, minimum, maximum, single step, starting value and
    // whether it is enabled. For example, the observation box starts at 20000 and steps by 1000
    // within 0 to 1000000, while the step size box is the one row that starts disabled.
    const Box boxes[] = {
        {f->inputSpinBox, "inputSpinBox", 0, 99, 1, 0, true},
        {f->outputSpinBox, "outputSpinBox", 0, 99, 1, 0, true},
        {f->constraintSpinBox, "constraintSpinBox", 0, 99, 1, 0, true},
        {f->eqSpinBox, "eqSpinBox", 0, 99, 1, 1, true},
        {f->stepsizeSpinBox, "stepsizeSpinBox", 0, 10000, 100, 100, false},
        {f->observationSpinBox, "observationSpinBox", 0, 1000000, 1000, 20000, true},
        {f->noiseSpinBox, "noiseSpinBox", 1, 1000, 1, 20, true},
        {f->plasticitySpinBox, "plasticitySpinBox", 1, 1000, 10, 10, true},
        {f->initialSpinBox, "initialSpinBox", 0, 100, 10, 0, true},
        {f->generationSpinBox, "generationSpinBox", 1, 100000, 10, 100, true},
    };
    for (const Box& b : boxes) {
        // Labels each failure with the box's name, since every box is checked by the same lines of
        // the loop.
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.box->objectName(), b.name);
        EXPECT_EQ(b.box->minimum(), b.minimum);
        EXPECT_EQ(b.box->maximum(), b.maximum);
        EXPECT_EQ(b.box->singleStep(), b.step);
        EXPECT_EQ(b.box->value(), b.value);
        EXPECT_EQ(b.box->isEnabled(), b.enabled);
    }
}

TEST(Form, OtherWidgetsStartAsTheUserFirstSeesThem)
{
    std::unique_ptr<korvelBase> f(newForm());
    // The first page, "tab", is current as soon as the form is built.
    EXPECT_EQ(f->TabWidget2->currentWidget(), f->tab);
    // Stops the test before the tab texts are read if the page count differs.
    ASSERT_EQ(f->TabWidget2->count(), 3);
    EXPECT_EQ(f->TabWidget2->tabText(0), "&OT system");
    EXPECT_EQ(f->TabWidget2->tabText(1), "&Files");
    EXPECT_EQ(f->TabWidget2->tabText(2), "&Experiment");

    // All five file name edits start empty with a minimum width of 200 and no minimum height.
    for (QLineEdit* edit : {f->genLineEdit, f->scriptLineEdit, f->conLineEdit, f->freqLineEdit,
                            f->rankingLineEdit}) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        EXPECT_EQ(edit->minimumSize(), QSize(200, 0));
    }
    for (QToolButton* button : {f->genToolButton, f->scriptToolButton, f->conToolButton,
                                f->freqToolButton, f->rankingToolButton}) {
        EXPECT_EQ(button->text(), "...");
        // With no focus, the tool buttons stay out of the tab chain checked at the end of this
        // file.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // The box is not editable, so only its two listed entries can ever become the current text.
    EXPECT_FALSE(f->EvolutionComboBox->isEditable());
    ASSERT_EQ(f->EvolutionComboBox->count(), 2);
    EXPECT_EQ(f->EvolutionComboBox->itemText(0), "Evolution");
    EXPECT_EQ(f->EvolutionComboBox->itemText(1), "Learning");
    EXPECT_EQ(f->EvolutionComboBox->currentText(), "Evolution");
    EXPECT_TRUE(f->bievalCheckBox->isChecked());
    EXPECT_TRUE(f->bilearningCheckBox->isChecked());
    // This label's text holds a line break, and the same string appears as the translation source
    // in formTexts.
    EXPECT_EQ(f->TextLabel4->text(), "number of \nequivalence classes");
    EXPECT_EQ(f->CompilePushButton->text(), "&Compile");
    EXPECT_EQ(f->startPushButton->text(), "&Start");
    EXPECT_EQ(f->quitPushButton->text(), "&Quit");
}

// Marks every translated text with the context it was asked for in.
class ContextMarker : public QTranslator {
public:
    // Answers every lookup with the context and the source text joined by '|', ignoring the
    // disambiguation and the count. The context is read as Latin-1 and the source as UTF-8.
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override
    {
        return QString::fromLatin1(context) + '|' + QString::fromUtf8(sourceText);
    }
    // Reports itself as not empty even though it loads no file, since it has an answer for every
    // text.
    bool isEmpty() const override { return false; }
};

// Every text the form shows, with the text it was made from.
std::vector<std::pair<QString, const char*>> formTexts(const korvelBase& f)
{
    // For example, with ContextMarker installed while the form is built, the window title made
    // from "korvel" reads "korvelBase|korvel".
    return {
        {f.windowTitle(), "korvel"},
        {f.TabWidget2->tabText(0), "&OT system"},
        {f.TabWidget2->tabText(1), "&Files"},
        {f.TabWidget2->tabText(2), "&Experiment"},
        {f.inputLabel->text(), "number of inputs"},
        {f.outputLabel->text(), "number of outputs"},
        {f.TextLabel3->text(), "number of constraints"},
        {f.TextLabel4->text(), "number of \nequivalence classes"},
        {f.genTextLabel->text(), "GEN <-"},
        {f.scriptTextLabel->text(), "scriptfile <-"},
        {f.conTextLabel->text(), "starfile <->"},
        {f.freqTextLabel->text(), "frequencies ->"},
        {f.rankingTextLabel->text(), "rankings ->"},
        {f.genToolButton->text(), "..."},
        {f.scriptToolButton->text(), "..."},
        {f.conToolButton->text(), "..."},
        {f.freqToolButton->text(), "..."},
        {f.rankingToolButton->text(), "..."},
        {f.CompilePushButton->text(), "&Compile"},
        {f.EvolutionLabel->text(), "type of experiment"},
        {f.EvolutionComboBox->itemText(0), "Evolution"},
        {f.EvolutionComboBox->itemText(1), "Learning"},
        {f.TextLabel1->text(), "step size"},
        {f.observationTextLabel->text(), "number of observations"},
        {f.TextLabel1_3->text(), "noise"},
        {f.noiseTextLabel2->text(), "*0.1"},
        {f.plasticityTextLabel->text(), "plasticity"},
        {f.plasticityLabel2->text(), "*0.001"},
        {f.initialTextLabel->text(), "initial ranking"},
        {f.generationTextLabel->text(), "number of generations"},
        {f.bievalCheckBox->text(), "bidirectional evaluation"},
        {f.bilearningCheckBox->text(), "bidirectional learning"},
        {f.startPushButton->text(), "&Start"},
        {f.quitPushButton->text(), "&Quit"},
    };
}

TEST(Form, EveryTextIsTranslatedInTheFormsContext)
{
    struct Case {
        const char* name;
        bool translated;
        QString prefix;
    };
    const Case cases[] = {
        {"no translator", false, QString()},
        {"marking translator", true, QStringLiteral("korvelBase|")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh working directory means Korvel finds no ".korvelrc" to load, so it starts from
        // its defaults.
        TemporaryWorkingDirectory dir;
        ContextMarker marker;
        // The translator is installed only while the dialog is built, because the texts are set
        // during construction. Removing it right after, and before the marker goes out of scope,
        // leaves no installed translator pointing at a destroyed object.
        if (c.translated)
            QCoreApplication::installTranslator(&marker);
        // Built through the derived class: the texts still belong to the form.
        std::unique_ptr<korvelBase> f(
            new Korvel(nullptr, "Korvel", true, Qt::WindowFlags()));
        QCoreApplication::removeTranslator(&marker);
        // With no translator the prefix is empty, so each shown text must equal its source
        // exactly.
        for (const auto& [shown, source] : formTexts(*f))
            EXPECT_EQ(shown, c.prefix + QString::fromLatin1(source));
    }
}

// A layout drawn as text: widgets by object name, spacers as "~", nested
// layouts in brackets. Checks the spacing, margins and spacers on the way.
QString drawLayout(QLayout* layout)
{
    // Every layout, nested ones included, must use spacing 6 and no margins. A failure here still
    // lets the drawing be built and compared.
    EXPECT_EQ(layout->spacing(), 6);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QStringList parts;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // An item that is neither a widget, a spacer nor a layout adds nothing to the drawing.
        if (QWidget* widget = item->widget()) {
            parts << widget->objectName();
        } else if (QSpacerItem* spacer = item->spacerItem()) {
            // Every spacer must be a 20 by 20 horizontal spacer that expands sideways and keeps
            // its minimum height.
            EXPECT_EQ(spacer->sizeHint(), QSize(20, 20));
            EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
            parts << QStringLiteral("~");
        } else if (QLayout* inner = item->layout()) {
            // Nested layouts are drawn recursively in brackets, so a label, a spacer and a box in
            // one row read "[inputLabel ~ inputSpinBox]".
            parts << '[' + drawLayout(inner) + ']';
        }
    }
    // Parts are joined by single spaces, so the drawing can be split on spaces again, as
    // BoxesHoldTheirRowsAndSpacers does.
    return parts.join(' ');
}

TEST(Form, BoxesHoldTheirRowsAndSpacers)
{
    std::unique_ptr<korvelBase> f(newForm());
    struct Frame {
        const char* name;
        const char* drawing;
    };
    // Each entry names a frame widget and the drawing its layout must produce. Layout19 holds the
    // tab widget above the row with the start and quit buttons.
    const Frame frames[] = {
        {"Layout19", "TabWidget2 [startPushButton ~ quitPushButton]"},
        {"Layout70", "[inputLabel ~ inputSpinBox] [outputLabel ~ outputSpinBox] "
                     "[TextLabel3 ~ constraintSpinBox] [TextLabel4 ~ eqSpinBox]"},
        {"Layout18", "[genTextLabel ~ genToolButton genLineEdit] "
                     "[scriptTextLabel ~ scriptToolButton scriptLineEdit] "
                     "[conTextLabel ~ conToolButton conLineEdit] "
                     "[freqTextLabel ~ freqToolButton freqLineEdit] "
                     "[rankingTextLabel ~ rankingToolButton rankingLineEdit] "
                     "[~ CompilePushButton ~]"},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        // The frame is found by object name anywhere below the form, and the test stops before
        // dereferencing it if it is missing.
        QWidget* widget = f->findChild<QWidget*>(frame.name);
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(widget->layout(), nullptr);
        EXPECT_EQ(drawLayout(widget->layout()), frame.drawing);
        // Every widget of the frame's layouts has the frame as its parent.
        for (QString name : QString::fromLatin1(frame.drawing).split(' ')) {
            name.remove('[').remove(']');
            if (name == QLatin1String("~"))
                continue;
            QWidget* child = f->findChild<QWidget*>(name);
            ASSERT_NE(child, nullptr) << name.toStdString();
            EXPECT_EQ(child->parentWidget(), widget) << name.toStdString();
        }
    }
    // The experiment page's frame holds a grid, which drawLayout would not show by cell. So only
    // its spacing and margins are checked here, along with the two cells that hold row layouts.
    auto* grid = f->findChild<QWidget*>("Layout20")->layout();
    EXPECT_EQ(grid->spacing(), 6);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    auto* gridLayout = qobject_cast<QGridLayout*>(grid);
    ASSERT_NE(gridLayout, nullptr);
    // Cells (3, 1) and (4, 1) hold the noise and plasticity boxes, each beside the label that
    // gives its scale.
    EXPECT_EQ(drawLayout(gridLayout->itemAtPosition(3, 1)->layout()),
              "noiseSpinBox noiseTextLabel2");
    EXPECT_EQ(drawLayout(gridLayout->itemAtPosition(4, 1)->layout()),
              "plasticitySpinBox plasticityLabel2");
}

TEST(Form, ExperimentPageGridPlacesEveryWidgetInItsCell)
{
    std::unique_ptr<korvelBase> f(newForm());
    auto* grid = qobject_cast<QGridLayout*>(f->findChild<QWidget*>("Layout20")->layout());
    ASSERT_NE(grid, nullptr);
    struct Cell {
        QWidget* widget;
        int row, column;
    };
    // Rows 0 to 7 in two columns. Column 1 of rows 3 and 4 holds a nested row layout instead of a
    // widget, so those boxes are not listed here.
    const Cell cells[] = {
        {f->EvolutionLabel, 0, 0},      {f->EvolutionComboBox, 0, 1},
        {f->TextLabel1, 1, 0},          {f->stepsizeSpinBox, 1, 1},
        {f->observationTextLabel, 2, 0}, {f->observationSpinBox, 2, 1},
        {f->TextLabel1_3, 3, 0},        {f->plasticityTextLabel, 4, 0},
        {f->initialTextLabel, 5, 0},    {f->initialSpinBox, 5, 1},
        {f->generationTextLabel, 6, 0}, {f->generationSpinBox, 6, 1},
        {f->bievalCheckBox, 7, 0},      {f->bilearningCheckBox, 7, 1},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        // Row and column start out of range, so a position left unset cannot match any expected
        // cell.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(c.widget), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
    // The scaled boxes sit in a row layout with their scale label.
    EXPECT_EQ(f->noiseSpinBox->parentWidget(), f->noiseTextLabel2->parentWidget());
    EXPECT_EQ(f->noiseTextLabel2->text(), "*0.1");
    EXPECT_EQ(f->plasticityLabel2->text(), "*0.001");
    // Eight rows and two columns mean the grid holds nothing beyond the cells listed above.
    EXPECT_EQ(grid->rowCount(), 8);
    EXPECT_EQ(grid->columnCount(), 2);
}

// Layouts only act on a shown widget, so the dialog is shown before it is
// resized: a layout of the dialog's own would move the outer frame. Each
// frame keeps its corner and its size, or grows to what its layout needs
// where the platform's fonts ask for more.
TEST(Form, ResizingTheDialogLeavesTheContentsInPlace)
{
    std::unique_ptr<korvelBase> f(newForm());
    f->show();
    f->resize(800, 600);
    // Lets the pending layout requests from show and resize run before any geometry is read.
    QCoreApplication::processEvents();
    struct Frame {
        const char* name;
        QRect geometry;
    };
    // The design geometry of each frame: its top-left corner in its parent, and its size.
    const Frame frames[] = {
        {"Layout19", QRect(22, 12, 350, 320)},
        {"Layout70", QRect(5, 12, 320, 230)},
        {"Layout18", QRect(5, 12, 323, 230)},
        {"Layout20", QRect(10, 10, 320, 230)},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        QWidget* widget = f->findChild<QWidget*>(frame.name);
        ASSERT_NE(widget, nullptr);
        // Only the size may grow, never the corner. For example, Layout18 is 323 by 230, so a
        // layout minimum of 340 by 200 makes the expected size 340 by 230.
        const QSize needed = frame.geometry.size().expandedTo(widget->layout()->minimumSize());
        EXPECT_EQ(widget->geometry(), QRect(frame.geometry.topLeft(), needed));
    }
}

// Every widget that shows on a page, and the frames around it, lies wholly
// inside its parent, and no line edit is squeezed below its minimum width.
TEST(Form, NoWidgetIsClippedOnAnyPage)
{
    std::unique_ptr<korvelBase> f(newForm());
    f->show();
    // Pages are checked one at a time, because only the current page's widgets are visible.
    for (int page = 0; page < f->TabWidget2->count(); ++page) {
        SCOPED_TRACE(f->TabWidget2->tabText(page).toStdString());
        f->TabWidget2->setCurrentIndex(page);
        // Lets the newly current page lay out before its widgets' geometry is read.
        QCoreApplication::processEvents();
        for (QWidget* widget : f->findChildren<QWidget*>()) {
            // Skips widgets on the other pages and anything else that is hidden.
            if (!widget->isVisible())
                continue;
            const QWidget* parent = widget->parentWidget();
            // The geometry is in parent coordinates and rect() starts at 0, 0, so containment
            // means no edge is cut off.
            EXPECT_TRUE(parent->rect().contains(widget->geometry()))
                << widget->objectName().toStdString() << " of class "
                << widget->metaObject()->className() << " at "
                << widget->geometry().x() << ", " << widget->geometry().y() << " size "
                << widget->width() << " x " << widget->height() << " in "
                << parent->objectName().toStdString() << " of size " << parent->width()
                << " x " << parent->height();
        }
        // The spin boxes size their own editors; the file names are the form's.
        for (QLineEdit* edit : f->TabWidget2->widget(page)->findChildren<QLineEdit*>()) {
            // Skips the editor inside each spin box, leaving only the form's own line edits.
            if (!edit->isVisible() || qobject_cast<QSpinBox*>(edit->parentWidget()))
                continue;
            EXPECT_GE(edit->width(), edit->minimumWidth()) << edit->objectName().toStdString();
            EXPECT_GE(edit->width(), edit->minimumSizeHint().width())
                << edit->objectName().toStdString();
        }
    }
    // The dialog's own size stays, unless the outer frame had to grow.
    const QWidget* outer = f->findChild<QWidget*>("Layout19");
    // With Layout19 at its design place, 22 + 350 + 18 gives 390 and 12 + 320 + 12 gives 344,
    // which is the design size exactly. Only a larger outer frame can make the expected dialog
    // size bigger.
    EXPECT_EQ(f->size(), QSize(390, 344).expandedTo(QSize(outer->x() + outer->width() + 18,
                                                          outer->y() + outer->height() + 12)));
}

TEST(Form, BuildingPrintsNoWarning)
{
    // The collector is installed before the form is built, so any warning printed during
    // construction is caught.
    WarningCollector warnings;
    std::unique_ptr<korvelBase> f(newForm());
    EXPECT_TRUE(WarningCollector::messages().isEmpty())
        << WarningCollector::messages().join('\n').toStdString();
}

// Every connection of a plain form reaches its slot's default body, which
// names the slot's exact signature.
TEST(Form, DefaultSlotBodiesNameTheirSignature)
{
    struct Case {
        std::function<void(korvelBase&)> act;
        const char* warning;
    };
    // Each case performs one user action that emits the watched signal once, paired with the slot
    // signature its default body must print.
    const Case cases[] = {
        {[](korvelBase& f) { f.bievalCheckBox->setChecked(false); }, "bieval_slot(bool)"},
        {[](korvelBase& f) { f.bilearningCheckBox->setChecked(false); }, "bilearn_slot(bool)"},
        {[](korvelBase& f) { f.EvolutionComboBox->setCurrentIndex(1); },
         "evolution_slot(const QString&)"},
        {[](korvelBase& f) { f.freqToolButton->click(); }, "freqfileDialogslot()"},
        {[](korvelBase& f) { f.freqLineEdit->setText("f"); }, "freqfile_slot(const QString&)"},
        {[](korvelBase& f) { f.genToolButton->click(); }, "genfileDialogslot()"},
        {[](korvelBase& f) { f.genLineEdit->setText("g"); }, "genfile_slot(const QString&)"},
        {[](korvelBase& f) { f.initialSpinBox->setValue(10); }, "initial_slot(int)"},
        {[](korvelBase& f) { f.constraintSpinBox->setValue(2); }, "nconstraints_slot(int)"},
        {[](korvelBase& f) { f.eqSpinBox->setValue(2); }, "neq_slot(int)"},
        {[](korvelBase& f) { f.CompilePushButton->click(); }, "compile_slot()"},
        {[](korvelBase& f) { f.generationSpinBox->setValue(7); }, "ngenerations_slot(int)"},
        {[](korvelBase& f) { f.inputSpinBox->setValue(3); }, "ninput_slot(int)"},
        {[](korvelBase& f) { f.observationSpinBox->setValue(5); }, "nobservations_slot(int)"},
        {[](korvelBase& f) { f.noiseSpinBox->setValue(5); }, "noise_slot(int)"},
        {[](korvelBase& f) { f.outputSpinBox->setValue(5); }, "noutput_slot(int)"},
        {[](korvelBase& f) { f.plasticitySpinBox->setValue(5); }, "plasticity_slot(int)"},
        {[](korvelBase& f) { f.rankingToolButton->click(); }, "rankingfileDialogslot()"},
        {[](korvelBase& f) { f.rankingLineEdit->setText("r"); },
         "rankingfile_slot(const QString&)"},
        {[](korvelBase& f) { f.startPushButton->click(); }, "run_slot()"},
        {[](korvelBase& f) { f.scriptToolButton->click(); }, "scriptfileDialogslot()"},
        {[](korvelBase& f) { f.scriptLineEdit->setText("s"); },
         "scriptfile_slot(const QString&)"},
        {[](korvelBase& f) { f.conToolButton->click(); }, "starfileDialogslot()"},
        {[](korvelBase& f) { f.conLineEdit->setText("c"); }, "starfile_slot(const QString&)"},
        {[](korvelBase& f) { f.stepsizeSpinBox->setValue(5); }, "stepsize_slot(int)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // A fresh form per case keeps earlier cases from changing the starting state. For example,
        // unchecking a box that is already unchecked would emit no signal.
        std::unique_ptr<korvelBase> f(newForm());
        // The collector is created after the form, and its constructor clears the list, so
        // anything printed while building does not count.
        WarningCollector warnings;
        c.act(*f);
        // Exactly one message must arrive, for example "korvelBase::run_slot(): Not implemented
        // yet!" when the start button is clicked.
        EXPECT_EQ(WarningCollector::messages(),
                  QStringList{QStringLiteral("korvelBase::%1: Not implemented yet!")
                                  .arg(QLatin1String(c.warning))});
    }
}

// The form's connections, each made once, and no other connection to the
// form: the design's list without the type box's highlighted and activated
// signals, so that only a change of the box's current entry sets the type.
TEST(Form, MakesItsConnectionsOnceAndNoOthers)
{
    std::unique_ptr<korvelBase> f(newForm());
    // Each entry removes its connection and says whether there was one.
    korvelBase* const form = f.get();
    // Builds a closure that disconnects exactly this sender, signal and form slot, and reports
    // whether a matching connection was there to remove.
    auto undo = [form](auto* sender, auto signal, auto slot) -> std::function<bool()> {
        return [=] { return QObject::disconnect(sender, signal, form, slot); };
    };
    // The names only label failures. The type box appears once here, through currentTextChanged.
    const std::vector<std::pair<const char*, std::function<bool()>>> connections = {
        {"quit", undo(f->quitPushButton, &QPushButton::clicked, &QDialog::reject)},
        {"inputs", undo(f->inputSpinBox, &QSpinBox::valueChanged, &korvelBase::ninput_slot)},
        {"outputs", undo(f->outputSpinBox, &QSpinBox::valueChanged, &korvelBase::noutput_slot)},
        {"constraints",
         undo(f->constraintSpinBox, &QSpinBox::valueChanged, &korvelBase::nconstraints_slot)},
        {"classes", undo(f->eqSpinBox, &QSpinBox::valueChanged, &korvelBase::neq_slot)},
        {"GEN name", undo(f->genLineEdit, &QLineEdit::textChanged, &korvelBase::genfile_slot)},
        {"star name", undo(f->conLineEdit, &QLineEdit::textChanged, &korvelBase::starfile_slot)},
        {"frequencies name",
         undo(f->freqLineEdit, &QLineEdit::textChanged, &korvelBase::freqfile_slot)},
        {"rankings name",
         undo(f->rankingLineEdit, &QLineEdit::textChanged, &korvelBase::rankingfile_slot)},
        {"observations",
         undo(f->observationSpinBox, &QSpinBox::valueChanged, &korvelBase::nobservations_slot)},
        {"noise", undo(f->noiseSpinBox, &QSpinBox::valueChanged, &korvelBase::noise_slot)},
        {"plasticity",
         undo(f->plasticitySpinBox, &QSpinBox::valueChanged, &korvelBase::plasticity_slot)},
        {"initial", undo(f->initialSpinBox, &QSpinBox::valueChanged, &korvelBase::initial_slot)},
        {"generations",
         undo(f->generationSpinBox, &QSpinBox::valueChanged, &korvelBase::ngenerations_slot)},
        {"bi_eval", undo(f->bievalCheckBox, &QCheckBox::toggled, &korvelBase::bieval_slot)},
        {"bi_learn", undo(f->bilearningCheckBox, &QCheckBox::toggled, &korvelBase::bilearn_slot)},
        {"GEN chooser",
         undo(f->genToolButton, &QToolButton::clicked, &korvelBase::genfileDialogslot)},
        {"star chooser",
         undo(f->conToolButton, &QToolButton::clicked, &korvelBase::starfileDialogslot)},
        {"frequencies chooser",
         undo(f->freqToolButton, &QToolButton::clicked, &korvelBase::freqfileDialogslot)},
        {"rankings chooser",
         undo(f->rankingToolButton, &QToolButton::clicked, &korvelBase::rankingfileDialogslot)},
        {"start", undo(f->startPushButton, &QPushButton::clicked, &korvelBase::run_slot)},
        {"step size",
         undo(f->stepsizeSpinBox, &QSpinBox::valueChanged, &korvelBase::stepsize_slot)},
        {"type",
         undo(f->EvolutionComboBox, &QComboBox::currentTextChanged, &korvelBase::evolution_slot)},
        {"script name",
         undo(f->scriptLineEdit, &QLineEdit::textChanged, &korvelBase::scriptfile_slot)},
        {"script chooser",
         undo(f->scriptToolButton, &QToolButton::clicked, &korvelBase::scriptfileDialogslot)},
        {"compile", undo(f->CompilePushButton, &QPushButton::clicked, &korvelBase::compile_slot)},
    };
    // The second call must find nothing, because the first one removed the connection.
    for (const auto& [name, disconnect] : connections) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(disconnect());
        EXPECT_FALSE(disconnect()) << "made more than once";
    }
    // Once every listed connection is gone, a disconnect from a child to the form can only succeed
    // if some connection is not in the list. Null as the signal and the slot matches any
    // connection between the two.
    for (QObject* child : f->findChildren<QObject*>())
        EXPECT_FALSE(QObject::disconnect(child, nullptr, form, nullptr))
            << child->objectName().toStdString() << " has another connection to the form";
}

TEST(Form, UnchangedValueReportsNothing)
{
    std::unique_ptr<korvelBase> f(newForm());
    WarningCollector warnings;
    // The first change, from 0 to 3, reaches ninput_slot's default body. The second set leaves the
    // value unchanged, so no valueChanged is emitted and only one message is expected.
    f->inputSpinBox->setValue(3);
    f->inputSpinBox->setValue(3);
    EXPECT_EQ(WarningCollector::messages().size(), 1);
}

TEST(Form, QuitRejectsQuietly)
{
    std::unique_ptr<korvelBase> f(newForm());
    // The result is set to Accepted first, so Rejected afterwards can only come from the click.
    f->setResult(QDialog::Accepted);
    WarningCollector warnings;
    f->quitPushButton->click();
    EXPECT_EQ(f->result(), QDialog::Rejected);
    // Quit goes straight to QDialog::reject rather than a default slot body, so nothing is
    // printed.
    EXPECT_TRUE(WarningCollector::messages().isEmpty());
}

TEST(Form, EscapeEndsTheDialogWithResultZero)
{
    std::unique_ptr<korvelBase> f(newForm("Korvel"));
    // A zero-delay timer runs the key press only once the event loop inside exec is running, when
    // the dialog can act on it.
    QTimer::singleShot(0, f.get(), [&f] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.get(), &escape);
    });
    // Escape rejects the dialog, so exec returns QDialog::Rejected, which is 0.
    EXPECT_EQ(f->exec(), 0);
}

TEST(Form, TabChainRunsThroughThePagesInOrder)
{
    std::unique_ptr<korvelBase> f(newForm());
    // The expected order is the first page, then the start and quit buttons below the tabs, then
    // the Files page, then the Experiment page.
    const QWidget* expected[] = {
        f->TabWidget2,        f->inputSpinBox,      f->outputSpinBox,    f->constraintSpinBox,
        f->eqSpinBox,         f->startPushButton,   f->quitPushButton,   f->genLineEdit,
        f->scriptLineEdit,    f->conLineEdit,       f->freqLineEdit,     f->rankingLineEdit,
        f->CompilePushButton, f->EvolutionComboBox, f->stepsizeSpinBox,  f->observationSpinBox,
        f->noiseSpinBox,      f->plasticitySpinBox, f->initialSpinBox,   f->generationSpinBox,
        f->bievalCheckBox,    f->bilearningCheckBox,
    };
    // The form's own widgets all sit in one of the four frames; the
    // toolkit's inner widgets (spin box editors, tab bar) do not.
    const QSet<QString> frames{"Layout19", "Layout70", "Layout18", "Layout20"};
    // The focus chain is circular, so the walk starts at the tab widget and stops when it comes
    // back to it.
    std::vector<const QWidget*> chain;
    QWidget* w = f->TabWidget2;
    do {
        // Keeps only widgets reachable by Tab that sit directly in one of the frames. This drops
        // the tool buttons, which take no focus, and the toolkit's inner widgets.
        if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() &&
            frames.contains(w->parentWidget()->objectName()))
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != f->TabWidget2);
    // The comparison is of vectors, so both membership and order must match.
    EXPECT_EQ(chain, std::vector<const QWidget*>(std::begin(expected), std::end(expected)));
}

} // namespace
