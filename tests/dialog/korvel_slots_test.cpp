#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "dialog/korvelimpl.h"
#include "dialog_test_support.h"

namespace {

class KorvelSlots : public DialogInTemporaryDirectory {
protected:
    void chooseType(int index) { d->EvolutionComboBox->setCurrentIndex(index); }
};

TEST_F(KorvelSlots, LearningKeepsTheGenerationBoxButRunsOneGeneration)
{
    d->generationSpinBox->setValue(250);
    EXPECT_EQ(d->NGenerations, 250);

    chooseType(1);
    EXPECT_FALSE(d->evolution);
    EXPECT_EQ(d->NGenerations, 1);
    EXPECT_EQ(d->generationSpinBox->value(), 250);
    EXPECT_FALSE(d->generationSpinBox->isEnabled());
    EXPECT_TRUE(d->stepsizeSpinBox->isEnabled());
    EXPECT_EQ(d->StepSize, 100);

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
    chooseType(1);
    d->generationSpinBox->setEnabled(true);
    d->generationSpinBox->setValue(250);
    d->generationSpinBox->setEnabled(false);

    bool reported = false;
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

TEST_F(KorvelSlots, HighlightingAnEntrySwitchesTheTypeAtOnce)
{
    d->generationSpinBox->setValue(250);
    emit d->EvolutionComboBox->textHighlighted(QStringLiteral("Learning"));
    EXPECT_FALSE(d->evolution);
    EXPECT_EQ(d->NGenerations, 1);
    EXPECT_EQ(d->EvolutionComboBox->currentIndex(), 0);

    // Highlighting the type that is already current resets the generations.
    emit d->EvolutionComboBox->textHighlighted(QStringLiteral("Evolution"));
    d->generationSpinBox->setValue(250);
    emit d->EvolutionComboBox->textActivated(QStringLiteral("Evolution"));
    EXPECT_TRUE(d->evolution);
    EXPECT_EQ(d->NGenerations, 100);
    EXPECT_EQ(d->generationSpinBox->value(), 100);
}

TEST_F(KorvelSlots, OnlyTheExactTextEvolutionMeansEvolution)
{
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
        EXPECT_EQ(c.member(), c.stored);
    }
}

TEST_F(KorvelSlots, CheckBoxesStoreTheirState)
{
    d->bievalCheckBox->setChecked(false);
    d->bilearningCheckBox->setChecked(false);
    EXPECT_FALSE(d->bi_eval);
    EXPECT_FALSE(d->bi_learn);
    d->bievalCheckBox->setChecked(true);
    EXPECT_TRUE(d->bi_eval);
    EXPECT_FALSE(d->bi_learn);
}

struct FileRow {
    QToolButton* button;
    QLineEdit* edit;
    QString* setting;
    const char* caption;
};

std::vector<FileRow> fileRows(Korvel& d)
{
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
        ScriptedFileChooser chooser(QStringLiteral("/data/some long name.txt"));
        row.button->click();
        EXPECT_EQ(ScriptedFileChooser::captions(), QStringList{row.caption});
        EXPECT_EQ(*row.setting, "/data/some long name.txt");
        EXPECT_EQ(row.edit->text(), "/data/some long name.txt");
        EXPECT_EQ(row.edit->cursorPosition(), 0);
        EXPECT_FALSE(row.edit->hasSelectedText());
    }
}

TEST_F(KorvelSlots, CancelledChooserEmptiesSettingAndField)
{
    for (const FileRow& row : fileRows(*d)) {
        SCOPED_TRACE(row.caption);
        row.edit->setText(QStringLiteral("before.txt"));
        ScriptedFileChooser cancelled{QString()};
        row.button->click();
        EXPECT_TRUE(row.setting->isEmpty());
        EXPECT_TRUE(row.edit->text().isEmpty());
    }
}

TEST_F(KorvelSlots, ChoosingTheShownFileSendsNoTextSignal)
{
    d->genLineEdit->setText(QStringLiteral("gen.txt"));
    int signals_ = 0;
    QObject::connect(d->genLineEdit, &QLineEdit::textChanged, d.get(), [&] { ++signals_; });
    ScriptedFileChooser chooser(QStringLiteral("gen.txt"));
    d->genToolButton->click();
    EXPECT_EQ(signals_, 0);
    EXPECT_EQ(d->genfile, "gen.txt");
}

} // namespace
