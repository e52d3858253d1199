#include "compiler/quorrinrun.h"

#include "common/atomic_save.h"
#include "common/plain_warning.h"
#include "common/user_files.h"
#include "compiler/compiled_condition.h"
#include "compiler/script_lines.h"
#include "compiler/violation_table.h"

#include <QFile>
#include <algorithm>
#include <map>

namespace {

const QString warningCaption = QStringLiteral("Warning");

// Gives each new constraint name the next number, in the order the script
// first names them; names that differ in any character are different.
class ConstraintNumbering {
public:
    int numberOf(const QString& name)
    {
        auto [it, isNew] = numbers_.try_emplace(name, int(names_.size()));
        if (isNew)
            names_.push_back(name);
        return it->second;
    }

    // The number the next new name would receive.
    int next() const { return int(names_.size()); }

    // Indexed by number; entry 0 stands for no constraint.
    const std::vector<QString>& names() const { return names_; }

private:
    std::map<QString, int> numbers_;
    std::vector<QString> names_{ QString() };
};

} // namespace

void (*QuorrinRun::warningBox)(const QString& caption, const QString& text) = &show_plain_warning;

QuorrinRun::QuorrinRun() = default;

QuorrinRun::~QuorrinRun() = default;

void QuorrinRun::run()
{
    // The star file replaces its old content, so it must not be the script.
    if (same_file(scriptfile, starfile)) {
        warningBox(warningCaption,
                   QStringLiteral("The starfile \"%1\" is the same file as the scriptfile \"%2\"; "
                                  "compiling would replace the script.")
                       .arg(starfile, scriptfile));
        return;
    }
    // Without a script there is nothing to compile, and writing a star file
    // of zeros over the existing one would destroy it.
    QString problem;
    const int scriptDescriptor = open_input_file(QStringLiteral("scriptfile"), scriptfile, problem);
    if (scriptDescriptor < 0) {
        warningBox(warningCaption, problem);
        return;
    }
    QFile script;
    script.open(scriptDescriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);

    ViolationTable table(NConstraints, NInputs, NOutputs);
    ConstraintNumbering numbering;
    CompiledCondition condition;
    ScriptLineReader reader(&script);
    QString line;
    int lineNumber = 0;
    while (reader.next(line, lineNumber)) {
        if (line.isEmpty())
            continue;
        const ScriptClause clause = cutClause(line);
        // Numbered before the limit is checked, so a skipped clause still
        // uses up a number and every later clause is skipped too.
        const int constraint = numbering.numberOf(clause.name);
        const int count = readCount(clause.countText);
        if (qint64(numbering.next()) > qint64(NConstraints) + 1) {
            warningBox(warningCaption, QStringLiteral("Scriptfile contains too many constraints!"));
            continue;
        }
        if (!condition.compile(clause.condition, MaxNestingLevels)) {
            warningBox(warningCaption,
                       QStringLiteral("Line %1 of the scriptfile \"%2\" nests its condition more than %3 levels "
                                      "deep; the line is skipped.")
                           .arg(QString::number(lineNumber), scriptfile,
                                QString::number(MaxNestingLevels)));
            continue;
        }
        for (int i = 1; i <= NInputs; ++i)
            for (int o = 1; o <= NOutputs; ++o)
                if (condition.holds(i, o))
                    table.add(constraint, i, o, count);
    }
    if (script.error() != QFileDevice::NoError) {
        warningBox(warningCaption,
                   QStringLiteral("Cannot read the scriptfile \"%1\": %2").arg(scriptfile, script.errorString()));
        return;
    }
    // A refused script compiles to nothing, and the old star file stays.
    const QString refusal = reader.refusal(scriptfile);
    if (!refusal.isEmpty()) {
        warningBox(warningCaption, refusal);
        return;
    }
    script.close();

    SaveTarget star;
    star.name = starfile;
    star.new_file_mode = 0664;
    star.devices_allowed = true;
    if (!save_atomically(QStringLiteral("starfile"), star, starFileContent(table, numbering.names()), problem))
        warningBox(warningCaption, problem);
}

bool QuorrinRun::evaluate(QString condition, int input, int output)
{
    CompiledCondition compiled;
    compiled.compile(condition);
    return compiled.holds(input, output);
}

bool QuorrinRun::contains(QString text, QString sought)
{
    return text.contains(sought, Qt::CaseSensitive);
}

int QuorrinRun::find_toplevel(QString text, QString sought)
{
    std::vector<int> depth(std::size_t(text.size()));
    int running = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        depth[std::size_t(k)] = running;
        if (text[k] == u'(')
            ++running;
        else if (text[k] == u')')
            --running;
    }
    return find_toplevel4(text, sought, 0, depth);
}

int QuorrinRun::find_toplevel4(QString text, QString sought, int start, std::vector<int>& depth)
{
    // Occurrences may overlap, so the search goes on one place after every
    // occurrence that is not at top level.
    for (qsizetype from = std::max(start, 0); from < text.size();) {
        const qsizetype at = text.indexOf(sought, from);
        if (at < 0)
            return -1;
        if (std::size_t(at) < depth.size() && depth[std::size_t(at)] == 0)
            return int(at);
        from = at + 1;
    }
    return -1;
}
