/*
 * Checks through Qt's meta-object system that korvelBase derives from QDialog and Korvel from
 * korvelBase, and that each declares exactly the expected public slots in declaration order. Both
 * lists hold the same 25 signatures in different orders, so adding, removing, renaming or moving a
 * slot in either class changes a result.
 */
#include <QMetaMethod>
#include <QMetaObject>

#include <gtest/gtest.h>
#include <vector>

#include "dialog/korvel.h"
#include "dialog/korvelimpl.h"

namespace {

// methodOffset skips inherited methods, so only slots declared in this class are collected, in
// declaration order; signals and non-public slots are left out.
std::vector<QByteArray> ownSlots(const QMetaObject& meta)
{
    std::vector<QByteArray> found;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            found.push_back(method.methodSignature());
    }
    return found;
}

// methodSignature returns normalized text, where const QString& becomes QString, so the expected
// signatures are normalized the same way before the comparison.
std::vector<QByteArray> normalized(std::initializer_list<const char*> signatures)
{
    std::vector<QByteArray> result;
    for (const char* s : signatures)
        result.push_back(QMetaObject::normalizedSignature(s));
    return result;
}

TEST(MetaObject, FormDeclaresItsSlotsInOrder)
{
    const QMetaObject& meta = korvelBase::staticMetaObject;
    EXPECT_STREQ(meta.className(), "korvelBase");
    EXPECT_STREQ(meta.superClass()->className(), "QDialog");
    EXPECT_EQ(ownSlots(meta),
              normalized({"bieval_slot(bool)", "bilearn_slot(bool)",
                          "evolution_slot(const QString&)", "freqfileDialogslot()",
                          "freqfile_slot(const QString&)", "genfileDialogslot()",
                          "genfile_slot(const QString&)", "initial_slot(int)",
                          "nconstraints_slot(int)", "neq_slot(int)", "compile_slot()",
                          "ngenerations_slot(int)", "ninput_slot(int)", "nobservations_slot(int)",
                          "noise_slot(int)", "noutput_slot(int)", "plasticity_slot(int)",
                          "rankingfileDialogslot()", "rankingfile_slot(const QString&)",
                          "run_slot()", "scriptfileDialogslot()",
                          "scriptfile_slot(const QString&)", "starfileDialogslot()",
                          "starfile_slot(const QString&)", "stepsize_slot(int)"}));
}

TEST(MetaObject, DialogDeclaresItsOverridesInOrder)
{
    // Korvel declares each of the base form's slots again as its own, so its list holds all 25
    // again rather than only new ones.
    const QMetaObject& meta = Korvel::staticMetaObject;
    EXPECT_STREQ(meta.className(), "Korvel");
    EXPECT_STREQ(meta.superClass()->className(), "korvelBase");
    EXPECT_EQ(ownSlots(meta),
              normalized({"evolution_slot(const QString&)", "bieval_slot(bool)",
                          "bilearn_slot(bool)", "freqfileDialogslot()",
                          "freqfile_slot(const QString&)", "scriptfileDialogslot()",
                          "scriptfile_slot(const QString&)", "starfileDialogslot()",
                          "starfile_slot(const QString&)", "genfileDialogslot()",
                          "genfile_slot(const QString&)", "rankingfileDialogslot()",
                          "rankingfile_slot(const QString&)", "initial_slot(int)",
                          "nconstraints_slot(int)", "neq_slot(int)", "ngenerations_slot(int)",
                          "ninput_slot(int)", "nobservations_slot(int)", "noise_slot(int)",
                          "noutput_slot(int)", "plasticity_slot(int)", "stepsize_slot(int)",
                          "compile_slot()", "run_slot()"}));
}

} // namespace
