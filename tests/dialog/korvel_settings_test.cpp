/*
 * Tests how the Korvel dialog loads and saves its settings file .korvelrc in a fresh working
 * directory. Construction reads the file, if there is one, and pushes each recognized value into
 * its widget, whose change slot then sets the member. save_settings writes every member back as
 * one "[Key]:value" line. The cases pin down parsing, range clamping through the widgets, the
 * Learning rule that runs one generation, the exact output bytes, and that the result windows die
 * with the dialog. Each test makes its own directory before building the dialog, so no earlier
 * file is read.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "dialog/korvelimpl.h"
#include "dialog_test_support.h"

namespace {

// Builds the dialog with no parent; the constructor is where .korvelrc in the current directory is
// read, so any file must be written before this is called.
std::unique_ptr<Korvel> newDialog()
{
    return std::make_unique<Korvel>(nullptr, "Korvel", true, Qt::WindowFlags());
}

// The exact bytes save_settings writes for untouched defaults: 18 keys, one per line, in byte
// order of their names, so Noise follows NOutputs because 'o' sorts after 'O'; empty file names
// leave nothing after the colon.
const QByteArray kDefaultFile = "[InitialValue]:0\n"
                                "[NConstraints]:0\n"
                                "[NEquivalenceClasses]:1\n"
                                "[NGenerations]:100\n"
                                "[NInputs]:0\n"
                                "[NObservations]:20000\n"
                                "[NOutputs]:0\n"
                                "[Noise]:20\n"
                                "[Plasticity]:10\n"
                                "[StepSize]:100\n"
                                "[bi_eval]:1\n"
                                "[bi_learn]:1\n"
                                "[con_outputfile]:\n"
                                "[evolution]:1\n"
                                "[gen_outputfile]:\n"
                                "[genfile]:\n"
                                "[scriptfile]:\n"
                                "[starfile]:\n";

TEST(KorvelSettings, WithoutAFileMembersTakeTheDefaults)
{
    TemporaryWorkingDirectory dir;
    auto d = newDialog();
    // With no .korvelrc, every member holds its built-in default, and these match the values in
    // kDefaultFile.
    EXPECT_EQ(d->NInputs, 0);
    EXPECT_EQ(d->NOutputs, 0);
    EXPECT_EQ(d->NConstraints, 0);
    EXPECT_EQ(d->NGenerations, 100);
    EXPECT_EQ(d->NEquivalenceClasses, 1);
    EXPECT_EQ(d->NObservations, 20000);
    EXPECT_EQ(d->StepSize, 100);
    EXPECT_EQ(d->InitialValue, 0.0);
    EXPECT_EQ(d->Noise, 20.0);
    EXPECT_EQ(d->Plasticity, 10.0);
    EXPECT_TRUE(d->evolution);
    EXPECT_TRUE(d->bi_eval);
    EXPECT_TRUE(d->bi_learn);
    for (const QString* name :
         {&d->genfile, &d->con_outputfile, &d->gen_outputfile, &d->scriptfile, &d->starfile})
        EXPECT_TRUE(name->isEmpty());
    // Nothing is written just by opening the dialog.
    EXPECT_FALSE(QFile::exists(".korvelrc"));
}

TEST(KorvelSettings, DefaultsAreWrittenByteForByte)
{
    TemporaryWorkingDirectory dir;
    auto d = newDialog();
    // Saving with nothing loaded must reproduce kDefaultFile exactly, including key order and the
    // final newline.
    d->save_settings();
    EXPECT_EQ(TemporaryWorkingDirectory::readFile(".korvelrc"), kDefaultFile);
}

// Each stored file goes through the live widgets, so their ranges and whole
// numbers overwrite a loaded value only where a widget's value changes.
TEST(KorvelSettings, StoredValuesReachMembersThroughTheWidgets)
{
    // One stored file and the checks to run on a dialog built from it; check receives the dialog
    // after construction has loaded that file.
    struct Case {
        const char* name;
        QByteArray content;
        std::function<void(const Korvel&)> check;
    };
    const Case cases[] = {
        {"only the stored keys change", "[NInputs]:3\n[Plasticity]:12\n",
         [](const Korvel& d) {
             // Keys absent from the file keep their defaults, while the ones present move both the
             // box and the member.
             EXPECT_EQ(d.NInputs, 3);
             EXPECT_EQ(d.inputSpinBox->value(), 3);
             EXPECT_EQ(d.Plasticity, 12.0);
             EXPECT_EQ(d.plasticitySpinBox->value(), 12);
             EXPECT_EQ(d.NOutputs, 0);
             EXPECT_EQ(d.NObservations, 20000);
             EXPECT_EQ(d.Noise, 20.0);
         }},
        {"unknown keys, other case, no brackets are ignored",
         "[ninputs]:5\nNInputs:5\n[Foo]:1\nNInputs\n",
         [](const Korvel& d) { EXPECT_EQ(d.NInputs, 0); }},
        {"fraction kept where the box does not move", "[Noise]:20.5\n[InitialValue]:0.5\n",
         [](const Korvel& d) {
             // 20.5 rounds to 20 in the integer noise box, which already shows 20, so no change
             // signal fires and the member keeps the fraction; 0.5 likewise rounds to the 0 the
             // initial box already shows.
             EXPECT_EQ(d.Noise, 20.5);
             EXPECT_EQ(d.noiseSpinBox->value(), 20);
             EXPECT_EQ(d.InitialValue, 0.5);
         }},
        {"fraction lost where the box moves", "[Noise]:25.5\n",
         [](const Korvel& d) {
             // 25.5 moves the box from 20 to 25, and the slot stores that whole number, so the .5
             // is lost.
             EXPECT_EQ(d.Noise, 25.0);
             EXPECT_EQ(d.noiseSpinBox->value(), 25);
         }},
        {"out of range goes to the nearer bound",
         "[NInputs]:150\n[NObservations]:-5\n[Noise]:0\n[Plasticity]:1e300\n",
         [](const Korvel& d) {
             // Each box clamps its value: 150 to 99, -5 to 0, 0 to 1 and 1e300 to 1000. Every
             // clamped value differs from the default, so the box changes and the slot stores the
             // clamped number.
             EXPECT_EQ(d.NInputs, 99);
             EXPECT_EQ(d.inputSpinBox->value(), 99);
             EXPECT_EQ(d.NObservations, 0);
             EXPECT_EQ(d.Noise, 1.0);
             EXPECT_EQ(d.Plasticity, 1000.0);
         }},
        {"negative value where the box already stands at its bound",
         "[NInputs]:-3\n[InitialValue]:-2.5\n",
         [](const Korvel& d) {
             // -3 clamps to 0, which the input box already shows, so no signal fires and the
             // member keeps the negative value; -2.5 in the initial box behaves the same way.
             EXPECT_EQ(d.NInputs, -3);
             EXPECT_EQ(d.inputSpinBox->value(), 0);
             EXPECT_EQ(d.InitialValue, -2.5);
             EXPECT_EQ(d.initialSpinBox->value(), 0);
         }},
        {"integers with trailing characters or a point read as 0",
         "[NOutputs]:2.5\n[NConstraints]:4x\n[NEquivalenceClasses]: 7 \n",
         [](const Korvel& d) {
             // 2.5 and 4x do not parse as integers and read as 0, the default, while the spaces
             // around 7 are accepted.
             EXPECT_EQ(d.NOutputs, 0);
             EXPECT_EQ(d.NConstraints, 0);
             EXPECT_EQ(d.NEquivalenceClasses, 7);
         }},
        {"a stored learning experiment comes back with one generation",
         "[NGenerations]:500\n[StepSize]:30\n[evolution]:0\n",
         [](const Korvel& d) {
             // The generation box keeps the stored 500 but is disabled, and with Learning the run
             // count is 1; the step-size box is enabled in Learning and keeps 30.
             EXPECT_FALSE(d.evolution);
             EXPECT_EQ(d.EvolutionComboBox->currentText(), "Learning");
             EXPECT_EQ(d.NGenerations, 1);
             EXPECT_EQ(d.generationSpinBox->value(), 500);
             EXPECT_FALSE(d.generationSpinBox->isEnabled());
             EXPECT_TRUE(d.stepsizeSpinBox->isEnabled());
             EXPECT_EQ(d.StepSize, 30);
         }},
        {"truth values", "[bi_eval]:0\n[bi_learn]:yes\n[evolution]:1\n",
         [](const Korvel& d) {
             // 0 and the word yes both read as false; evolution 1 selects Evolution, which
             // disables the step-size box.
             EXPECT_FALSE(d.bi_eval);
             EXPECT_FALSE(d.bievalCheckBox->isChecked());
             EXPECT_FALSE(d.bi_learn);
             EXPECT_FALSE(d.bilearningCheckBox->isChecked());
             EXPECT_TRUE(d.evolution);
             EXPECT_FALSE(d.stepsizeSpinBox->isEnabled());
         }},
        // Digits of any script and the white space of codes 9 to 13 and of
        // the Unicode separators, as a count of the constraint script reads.
        {"whole numbers and truth values in digits of other scripts",
         "[StepSize]:\xD9\xA3\n[NInputs]:\xE2\x80\x83\xD9\xA5\xC2\xA0\n"
         "[NConstraints]:\xEF\xBC\x91\xEF\xBC\x92\n[NOutputs]:\x0B" "4\xE2\x80\xA8\n"
         "[bi_eval]:\xD9\xA0\n[bi_learn]:\xE0\xA5\xA7\n[evolution]:\xDB\xB0\n",
         [](const Korvel& d) {
             // A false evolution read from these digits again brings the run count down to 1, as
             // in the Learning case.
             EXPECT_EQ(d.StepSize, 3);
             EXPECT_EQ(d.stepsizeSpinBox->value(), 3);
             EXPECT_EQ(d.NInputs, 5);
             EXPECT_EQ(d.NConstraints, 12);
             EXPECT_EQ(d.NOutputs, 4);
             EXPECT_FALSE(d.bi_eval);
             EXPECT_TRUE(d.bi_learn);
             EXPECT_FALSE(d.evolution);
             EXPECT_EQ(d.NGenerations, 1);
         }},
        {"file names reach their own rows",
         "[con_outputfile]:r.txt\n[gen_outputfile]:f.txt\n[genfile]: g.txt\n"
         "[scriptfile]:s.txt\n[starfile]:C:\\star.txt\n",
         [](const Korvel& d) {
             // Each file key fills its own member and line edit, and the names differ:
             // con_outputfile goes to rankingLineEdit and starfile to conLineEdit. The leading
             // space of genfile and the later colon and backslash of starfile are kept, so only
             // the first colon separates key from value.
             EXPECT_EQ(d.con_outputfile, "r.txt");
             EXPECT_EQ(d.rankingLineEdit->text(), "r.txt");
             EXPECT_EQ(d.gen_outputfile, "f.txt");
             EXPECT_EQ(d.freqLineEdit->text(), "f.txt");
             EXPECT_EQ(d.genfile, " g.txt");
             EXPECT_EQ(d.genLineEdit->text(), " g.txt");
             EXPECT_EQ(d.scriptfile, "s.txt");
             EXPECT_EQ(d.scriptLineEdit->text(), "s.txt");
             EXPECT_EQ(d.starfile, "C:\\star.txt");
             EXPECT_EQ(d.conLineEdit->text(), "C:\\star.txt");
         }},
        {"leading white space spoils only the first line's key",
         "  [NInputs]:3\n  [NOutputs]:4\n",
         [](const Korvel& d) {
             // The indented first line loses its key, while the equally indented second line still
             // loads.
             EXPECT_EQ(d.NInputs, 0);
             EXPECT_EQ(d.NOutputs, 4);
         }},
        {"carriage returns and line feeds", "[NInputs]:3\r\n\r\n[genfile]:g.txt\r\n",
         [](const Korvel& d) {
             // Windows line endings and a blank line leave the values free of carriage returns.
             EXPECT_EQ(d.NInputs, 3);
             EXPECT_EQ(d.genfile, "g.txt");
         }},
        {"the later of two equal keys counts", "[NInputs]:3\n[NInputs]:5\n",
         [](const Korvel& d) { EXPECT_EQ(d.NInputs, 5); }},
    };
    // Each case gets a fresh directory and dialog, so no file or member state carries over;
    // SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryWorkingDirectory dir;
        TemporaryWorkingDirectory::writeFile(".korvelrc", c.content);
        auto d = newDialog();
        c.check(*d);
    }
}

TEST(KorvelSettings, WrittenFileReadsBackToTheSameBytes)
{
    // Every value here is one the widgets leave unchanged on load, so saving right after loading
    // must give back the same bytes. NGenerations is 1 because evolution is 0, 20.5 survives
    // because the noise box stays at 20, and names with spaces or a drive-style prefix pass
    // through as written.
    const QByteArray file = "[InitialValue]:0.5\n"
                            "[NConstraints]:4\n"
                            "[NEquivalenceClasses]:2\n"
                            "[NGenerations]:1\n"
                            "[NInputs]:3\n"
                            "[NObservations]:5000\n"
                            "[NOutputs]:2\n"
                            "[Noise]:20.5\n"
                            "[Plasticity]:12\n"
                            "[StepSize]:50\n"
                            "[bi_eval]:0\n"
                            "[bi_learn]:1\n"
                            "[con_outputfile]:out/rank ings.txt\n"
                            "[evolution]:0\n"
                            "[gen_outputfile]:freq.txt\n"
                            "[genfile]:C:gen.txt\n"
                            "[scriptfile]:script.txt\n"
                            "[starfile]:star.txt\n";
    TemporaryWorkingDirectory dir;
    TemporaryWorkingDirectory::writeFile(".korvelrc", file);
    auto d = newDialog();
    // Removing the loaded file ensures the compared bytes come only from this save.
    QFile::remove(".korvelrc");
    d->save_settings();
    EXPECT_EQ(TemporaryWorkingDirectory::readFile(".korvelrc"), file);
}

TEST(KorvelSettings, SavingReplacesTheWholeFileFromTheMembers)
{
    TemporaryWorkingDirectory dir;
    // The stored file holds an unknown line, a long fraction and a Learning run with 500
    // generations.
    TemporaryWorkingDirectory::writeFile(
        ".korvelrc", "[Noise]:20.123456\n[my own note]\n[NGenerations]:500\n[evolution]:0\n");
    auto d = newDialog();
    d->save_settings();
    const QByteArray saved = TemporaryWorkingDirectory::readFile(".korvelrc");
    // Noise is written with six significant digits, so 20.123456 becomes 20.1235. NGenerations is
    // saved as the 1 of Learning, not the stored 500. The unknown line is dropped, leaving exactly
    // 18 lines, one per key.
    EXPECT_TRUE(saved.contains("\n[Noise]:20.1235\n"));
    EXPECT_TRUE(saved.contains("\n[NGenerations]:1\n"));
    EXPECT_FALSE(saved.contains("my own note"));
    EXPECT_EQ(saved.count('\n'), 18);
}

TEST(KorvelSettings, ResultWindowsAreHiddenTopLevelsOwnedByTheDialog)
{
    TemporaryWorkingDirectory dir;
    auto d = newDialog();
    // A QPointer clears itself when its object is deleted, which lets the test see that both
    // windows are destroyed after the dialog is reset.
    QPointer<QTableWidget> table = d->corpusTable;
    QPointer<QLCDNumber> counter = d->generationsLCDNumber;
    ASSERT_TRUE(table && counter);
    EXPECT_EQ(table->objectName(), "Corpus");
    EXPECT_EQ(counter->objectName(), "Generations");
    EXPECT_EQ(counter->digitCount(), 5);
    // Both are separate windows and stay hidden until used; the table has no QObject parent, yet
    // resetting the dialog must still delete both.
    EXPECT_TRUE(table->isWindow());
    EXPECT_TRUE(counter->isWindow());
    EXPECT_EQ(table->parent(), nullptr);
    EXPECT_FALSE(table->isVisible());
    EXPECT_FALSE(counter->isVisible());
    d.reset();
    EXPECT_TRUE(table.isNull());
    EXPECT_TRUE(counter.isNull());
}

} // namespace
