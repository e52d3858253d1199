/*
 * Drives the Korvel dialog's slots through its widgets and checks that each change reaches the
 * matching member. The fixture supplies a fresh dialog d in a temporary directory, and most tests
 * set a box, check box, line edit or file button and then read the member back. The type box gets
 * the closest study: choosing Learning or Evolution switches the generation and step-size boxes
 * and the run count, and key presses in its open list are delivered as the keyboard sends them.
 * File rows are checked against a scripted chooser that returns a fixed path, or an empty string
 * for cancel.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "dialog/korvelimpl.h"
#include "dialog_test_support.h"

namespace {

class KorvelSlots : public DialogInTemporaryDirectory {
protected:
    // Index 0 of the type box is Evolution and index 1 is Learning; setting the index triggers the
    // same slot a user's choice does.
    void chooseType(int index) { d->EvolutionComboBox->setCurrentIndex(index); }
};

TEST_F(KorvelSlots, LearningKeepsTheGenerationBoxButRunsOneGeneration)
{
    // In Evolution, the generation box writes straight through to NGenerations.
    d->generationSpinBox->setValue(250);
    EXPECT_EQ(d->NGenerations, 250);

    // Learning pins the run count at 1, leaves the box showing 250 but disabled, and enables step
    // size.
    chooseType(1);
    EXPECT_FALSE(d->evolution);
    EXPECT_EQ(d->NGenerations, 1);
    EXPECT_EQ(d->generationSpinBox->value(), 250);
    EXPECT_FALSE(d->generationSpinBox->isEnabled());
    EXPECT_TRUE(d->stepsizeSpinBox->isEnabled());
    EXPECT_EQ(d->StepSize, 100);

    // Returning to Evolution resets both the box and the count to 100 rather than restoring 250.
    chooseType(0);
    EXPECT_TRUE(d->evolution);
    EXPECT_EQ(d->NGenerations, 100);
    EXPECT_EQ(d->generationSpinBox->value(), 100);
    EXPECT_TRUE(d->generationSpinBox->isEnabled());
    EXPECT_FALSE(d->stepsizeSpinBox->isEnabled());
}

// The generation box reports 100 only once the type, the enabled states
// and the step-size box are already switched.
TEST_F(KorvelSlots, EvolutionSwitchesTheBoxesBeforeResettingGenerations)
{
    // 250 is put into the generation box while Learning is selected, so switching back to
    // Evolution changes its value to 100 and fires valueChanged.
    chooseType(1);
    d->generationSpinBox->setEnabled(true);
    d->generationSpinBox->setValue(250);
    d->generationSpinBox->setEnabled(false);

    bool reported = false;
    // Runs when the box reports its new value and checks which switches have already happened by
    // that moment.
    QObject::connect(d->generationSpinBox, &QSpinBox::valueChanged, d.get(), [&](int value) {
        reported = true;
        EXPECT_EQ(value, 100);
        EXPECT_TRUE(d->evolution);
        EXPECT_TRUE(d->generationSpinBox->isEnabled());
        EXPECT_FALSE(d->stepsizeSpinBox->isEnabled());
    });
    chooseType(0);
    EXPECT_TRUE(reported);
}

// A key pressed in the type box's open list, as the keyboard delivers it:
// the list may take it as a shortcut before it sees the key itself.
void pressInList(QComboBox* box, Qt::Key key)
{
    // The open list is the combo box's view, so keys go to it rather than to the box.
    QWidget* list = box->view();
    // A QEvent starts out accepted, so the override event is ignored first; only a receiver that
    // accepts it claims the key as a shortcut, and then no key press follows, as in Qt's own key
    // delivery.
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier);
    shortcut.ignore();
    QCoreApplication::sendEvent(list, &shortcut);
    if (shortcut.isAccepted())
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &press);
}

// What the type box and the state that depends on it should show: the text, the run count in
// NGenerations, and the value left in the generation box.
struct TypeShown {
    const char* text;
    int generationsRun;
    int generationBox;
};

// The type, the generations and the boxes all follow what the type box
// shows, and "&Start" would save that type.
void expectTypeShown(Korvel& d, const TypeShown& shown)
{
    // Only the exact text Evolution counts as Evolution, matching evolution_slot.
    const bool evolution = QLatin1String(shown.text) == QLatin1String("Evolution");
    EXPECT_EQ(d.EvolutionComboBox->currentText(), shown.text);
    EXPECT_EQ(d.evolution, evolution);
    EXPECT_EQ(d.NGenerations, shown.generationsRun);
    EXPECT_EQ(d.generationSpinBox->value(), shown.generationBox);
    EXPECT_EQ(d.generationSpinBox->isEnabled(), evolution);
    EXPECT_EQ(d.stepsizeSpinBox->isEnabled(), !evolution);
    // settings_lines must hold the [evolution] entry with 1 or 0 for the type shown.
    EXPECT_TRUE(d.settings_lines().contains(
        {QStringLiteral("[evolution]"), evolution ? QStringLiteral("1") : QStringLiteral("0")}));
}

// Moving through the open list highlights entries; only a choice that
// changes the box's current entry changes the type.
TEST(KorvelTypeBox, OnlyAChoiceThatTheBoxShowsSetsTheType)
{
    // 500 comes from the stored file; Learning keeps the box at 500 but runs 1, and choosing
    // Evolution resets both to 100.
    const TypeShown evolution500{"Evolution", 500, 500};
    const TypeShown learning{"Learning", 1, 500};
    const TypeShown evolution100{"Evolution", 100, 100};
    struct Case {
        const char* name;
        const char* settings;
        std::vector<Qt::Key> keys;
        TypeShown before, after;
    };
    // Escape closes the list without a choice, and choosing the current entry again changes
    // nothing; only a different entry chosen with Return changes the type.
    const Case cases[] = {
        {"Learning highlighted, Escape", "[NGenerations]:500\n",
         {Qt::Key_Down, Qt::Key_Escape}, evolution500, evolution500},
        {"down and up, Escape", "[NGenerations]:500\n",
         {Qt::Key_Down, Qt::Key_Up, Qt::Key_Escape}, evolution500, evolution500},
        {"the shown type chosen again", "[NGenerations]:500\n",
         {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, evolution500, evolution500},
        {"Learning chosen", "[NGenerations]:500\n",
         {Qt::Key_Down, Qt::Key_Return}, evolution500, learning},
        {"stored learning, Evolution highlighted, Escape",
         "[NGenerations]:500\n[evolution]:0\n", {Qt::Key_Up, Qt::Key_Escape}, learning,
         learning},
        {"stored learning, Evolution chosen", "[NGenerations]:500\n[evolution]:0\n",
         {Qt::Key_Up, Qt::Key_Return}, learning, evolution100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryWorkingDirectory dir;
        TemporaryWorkingDirectory::writeFile(QStringLiteral(".korvelrc"), c.settings);
        // Constructed after the file is written, so the dialog loads the stored type and
        // generations.
        Korvel d(nullptr, "Korvel", true, Qt::WindowFlags());
        expectTypeShown(d, c.before);

        int highlighted = 0;
        // Counting highlights shows the arrow keys really reached the list, so an unchanged type
        // is not just a sign of lost keys.
        QObject::connect(d.EvolutionComboBox, &QComboBox::textHighlighted, &d,
                         [&] { ++highlighted; });
        d.show();
        // The dialog is shown and tab_3 made current before the list is opened; the assertion
        // stops the case if the list did not open.
        d.TabWidget2->setCurrentWidget(d.tab_3);
        d.EvolutionComboBox->showPopup();
        ASSERT_TRUE(d.EvolutionComboBox->view()->isVisible());
        for (Qt::Key key : c.keys)
            pressInList(d.EvolutionComboBox, key);
        // Escape and Return each close the list.
        EXPECT_FALSE(d.EvolutionComboBox->view()->isVisible());
        EXPECT_GE(highlighted, 1);

        expectTypeShown(d, c.after);
    }
}

TEST_F(KorvelSlots, OnlyTheExactTextEvolutionMeansEvolution)
{
    // The comparison is exact, so a lowercase form or a trailing space gives Learning.
    d->evolution_slot(QStringLiteral("evolution"));
    EXPECT_FALSE(d->evolution);
    d->evolution_slot(QStringLiteral("Evolution "));
    EXPECT_FALSE(d->evolution);
    d->evolution_slot(QStringLiteral("Evolution"));
    EXPECT_TRUE(d->evolution);
}

TEST_F(KorvelSlots, BoxesStoreTheirValuesUnscaled)
{
    struct Case {
        QSpinBox* box;
        int set;
        std::function<double()> member;
        double stored;
    };
    // Each box stores its clamped value in its member unchanged: 150 inputs become 99, 2000000
    // observations become 1000000, and 0 generations become 1, while equivalence classes accept 0.
    // The cases run in order on one dialog.
    const Case cases[] = {
        {d->inputSpinBox, 4, [&] { return d->NInputs; }, 4},
        {d->inputSpinBox, 150, [&] { return d->NInputs; }, 99},
        {d->outputSpinBox, 5, [&] { return d->NOutputs; }, 5},
        {d->constraintSpinBox, 6, [&] { return d->NConstraints; }, 6},
        {d->eqSpinBox, 0, [&] { return d->NEquivalenceClasses; }, 0},
        {d->observationSpinBox, 2000000, [&] { return d->NObservations; }, 1000000},
        {d->generationSpinBox, 0, [&] { return d->NGenerations; }, 1},
        {d->stepsizeSpinBox, 7, [&] { return d->StepSize; }, 7},
        {d->initialSpinBox, 30, [&] { return d->InitialValue; }, 30},
        {d->noiseSpinBox, 35, [&] { return d->Noise; }, 35},
        {d->plasticitySpinBox, 1000, [&] { return d->Plasticity; }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + std::to_string(c.set));
        c.box->setValue(c.set);
        // The member is read as a double, so int and double members compare the same way.
        EXPECT_EQ(c.member(), c.stored);
    }
}

TEST_F(KorvelSlots, CheckBoxesStoreTheirState)
{
    // Each check box drives only its own flag, so turning bi_eval back on leaves bi_learn off.
    d->bievalCheckBox->setChecked(false);
    d->bilearningCheckBox->setChecked(false);
    EXPECT_FALSE(d->bi_eval);
    EXPECT_FALSE(d->bi_learn);
    d->bievalCheckBox->setChecked(true);
    EXPECT_TRUE(d->bi_eval);
    EXPECT_FALSE(d->bi_learn);
}

// One file row: its chooser button, its line edit, the member it fills and the caption the chooser
// must receive.
struct FileRow {
    QToolButton* button;
    QLineEdit* edit;
    QString* setting;
    const char* caption;
};

std::vector<FileRow> fileRows(Korvel& d)
{
    // Button and member names differ between rows: conToolButton fills starfile, freqToolButton
    // fills gen_outputfile and rankingToolButton fills con_outputfile.
    return {
        {d.genToolButton, d.genLineEdit, &d.genfile, "open GEN file"},
        {d.scriptToolButton, d.scriptLineEdit, &d.scriptfile, "open scriptfile"},
        {d.conToolButton, d.conLineEdit, &d.starfile, "open starfile"},
        {d.freqToolButton, d.freqLineEdit, &d.gen_outputfile, "frequencies file"},
        {d.rankingToolButton, d.rankingLineEdit, &d.con_outputfile, "rankings file"},
    };
}

TEST_F(KorvelSlots, TypingStoresEveryIntermediateText)
{
    for (const FileRow& row : fileRows(*d)) {
        SCOPED_TRACE(row.caption);
        for (QChar c : QStringLiteral("a b")) {
            // A key event carrying only text, which QLineEdit inserts; the member must match the
            // field after every character, the space included.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(row.edit, &key);
            EXPECT_EQ(*row.setting, row.edit->text());
        }
        EXPECT_EQ(*row.setting, "a b");
    }
}

TEST_F(KorvelSlots, ChosenFileFillsSettingAndField)
{
    for (const FileRow& row : fileRows(*d)) {
        SCOPED_TRACE(row.caption);
        // The chooser answers with this path and records each caption it is asked with.
        ScriptedFileChooser chooser(QStringLiteral("/data/some long name.txt"));
        row.button->click();
        EXPECT_EQ(ScriptedFileChooser::captions(), QStringList{row.caption});
        EXPECT_EQ(*row.setting, "/data/some long name.txt");
        EXPECT_EQ(row.edit->text(), "/data/some long name.txt");
        // The cursor sits at 0 with nothing selected, so a long path shows from its start.
        EXPECT_EQ(row.edit->cursorPosition(), 0);
        EXPECT_FALSE(row.edit->hasSelectedText());
    }
}

TEST_F(KorvelSlots, CancelledChooserLeavesSettingAndFieldAsTheyWere)
{
    for (const FileRow& row : fileRows(*d)) {
        SCOPED_TRACE(row.caption);
        // Tried with a nonempty and an empty prior text; the empty QString makes the chooser
        // cancel.
        for (const QString& before : {QStringLiteral("before.txt"), QString()}) {
            row.edit->setText(before);
            row.edit->setCursorPosition(3);
            ScriptedFileChooser cancelled{QString()};
            row.button->click();
            EXPECT_EQ(ScriptedFileChooser::captions(), QStringList{row.caption});
            EXPECT_EQ(row.setting->toStdString(), before.toStdString());
            EXPECT_EQ(row.edit->text().toStdString(), before.toStdString());
            // The cursor stays where it was, clipped to the text: 3 for before.txt and 0 for the
            // empty text.
            EXPECT_EQ(row.edit->cursorPosition(), std::min(3, int(before.size())));
        }
    }
}

TEST_F(KorvelSlots, ChoosingTheShownFileSendsNoTextSignal)
{
    // This edit already sets genfile to gen.txt before the chooser runs.
    d->genLineEdit->setText(QStringLiteral("gen.txt"));
    int signals_ = 0;
    QObject::connect(d->genLineEdit, &QLineEdit::textChanged, d.get(), [&] { ++signals_; });
    // Returning the text already shown must not emit textChanged again, and the setting still
    // holds that path.
    ScriptedFileChooser chooser(QStringLiteral("gen.txt"));
    d->genToolButton->click();
    EXPECT_EQ(signals_, 0);
    EXPECT_EQ(d->genfile, "gen.txt");
}

} // namespace
