#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "dialog/korvelimpl.h"
#include "dialog_test_support.h"

namespace {

// A two-candidate system driven through the dialog's own widgets, as a user
// would fill it in, then compiled and run with the real compiler and engine.
class CompileAndStart : public DialogInTemporaryDirectory {
protected:
    void SetUp() override
    {
        TemporaryWorkingDirectory::writeFile("gen.txt", "100 0\n");
        TemporaryWorkingDirectory::writeFile("con.txt", "First: o==1; 1\nSecond: o==2; 1\n");
        d->inputSpinBox->setValue(1);
        d->outputSpinBox->setValue(2);
        d->constraintSpinBox->setValue(2);
        d->genLineEdit->setText("gen.txt");
        d->scriptLineEdit->setText("con.txt");
        d->conLineEdit->setText("star.txt");
        d->rankingLineEdit->setText("rankings.txt");
        d->freqLineEdit->setText("frequencies.txt");
        d->bievalCheckBox->setChecked(false);
        d->bilearningCheckBox->setChecked(false);
    }

    static QList<QByteArray> lines(const char* file)
    {
        QList<QByteArray> result = TemporaryWorkingDirectory::readFile(file).split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
};

TEST_F(CompileAndStart, CompileWritesTheStarFileButNoSettings)
{
    d->CompilePushButton->click();
    EXPECT_TRUE(QFile::exists("star.txt"));
    EXPECT_FALSE(QFile::exists(".korvelrc"));
    EXPECT_FALSE(QFile::exists("rankings.txt"));
}

// A learning run of 50 observations with a line after each, starting from
// the initial ranking and moving by the scaled plasticity.
TEST_F(CompileAndStart, LearningRunGetsTheScaledSettings)
{
    d->CompilePushButton->click();
    d->EvolutionComboBox->setCurrentIndex(1);
    d->stepsizeSpinBox->setValue(1);
    d->observationSpinBox->setValue(50);
    d->initialSpinBox->setValue(10);
    d->noiseSpinBox->setValue(1);
    d->plasticitySpinBox->setValue(10);
    d->startPushButton->click();

    const QByteArray settings = TemporaryWorkingDirectory::readFile(".korvelrc");
    EXPECT_TRUE(settings.contains("\n[NGenerations]:1\n"));
    EXPECT_TRUE(settings.contains("\n[Plasticity]:10\n"));

    const QList<QByteArray> rankings = lines("rankings.txt");
    ASSERT_EQ(rankings.size(), 50);
    // The first error moves each value by exactly one plasticity step.
    double firstMove = 0;
    for (const QByteArray& line : rankings) {
        const QList<QByteArray> values = line.split('\t');
        ASSERT_EQ(values.size(), 3) << line.constData(); // two values, each ended by a tab
        for (int k = 0; k < 2 && firstMove == 0; ++k)
            firstMove = values[k].toDouble() - 10;
    }
    EXPECT_NEAR(std::fabs(firstMove), 0.01, 1e-9);
    EXPECT_EQ(d->corpusTable->rowCount(), 1);
    EXPECT_EQ(d->corpusTable->columnCount(), 2);
}

TEST_F(CompileAndStart, EvolutionRunsTheGenerationsAndReusesTheWindows)
{
    d->CompilePushButton->click();
    d->generationSpinBox->setValue(3);
    d->observationSpinBox->setValue(100);
    QTableWidget* table = d->corpusTable;
    QLCDNumber* counter = d->generationsLCDNumber;
    d->startPushButton->click();
    EXPECT_EQ(lines("rankings.txt").size(), 3);
    EXPECT_EQ(counter->intValue(), 3);

    d->generationSpinBox->setValue(2);
    d->startPushButton->click();
    EXPECT_EQ(lines("rankings.txt").size(), 2);
    EXPECT_EQ(d->corpusTable, table);
    EXPECT_EQ(d->generationsLCDNumber, counter);
    EXPECT_EQ(counter->intValue(), 2);
    EXPECT_TRUE(TemporaryWorkingDirectory::readFile(".korvelrc").contains("\n[NGenerations]:2\n"));
}

} // namespace
