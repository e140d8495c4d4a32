// Feeds arbitrary text, as a file, to one of the three readers of module definition files, the
// one MODULE_LAYOUT names (its index among the layouts). The selected items are "A" to "H".

#include "fuzzoutcome.h"

#include "calculatemodulescoresworkerclass.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#ifndef MODULE_LAYOUT
#error "MODULE_LAYOUT names the reader"
#endif

// The layout is fixed when compiling, so one executable exercises one reader and the whole input
// is file content, with no settings byte. Each call builds a new worker, so no modules carry over
// between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    lastFuzzOutcome = FuzzOutcome::Refused;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modules.txt"));
    {
        // Written in a scope of its own so that the file is closed before the worker reads it.
        const QByteArray text(reinterpret_cast<const char *>(data), int(size));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(text) != text.size())
            fuzzInvariantBroken("could not write the input file");
    }

    CalculateModuleScoresWorkerClass::Parameters p;
    p.d_fileDefiningModules = path;
    // The index must be valid in formatTexts(), and its order must agree with the switch below, or
    // the text would name another layout than the reader called.
    p.d_formatOfFileDefiningModules
        = CalculateModuleScoresWorkerClass::formatTexts().at(MODULE_LAYOUT);
    const QStringList items { "A", "B", "C", "D", "E", "F", "G", "H" };
    // Fills two parallel lists: position i holds an identifier in the first and its index in the
    // second, "A" with 0 up to "H" with 7.
    for (int i = 0; i < items.size(); ++i) {
        p.d_selectedItemIdentifiersAndIndexes.first.append(items.at(i));
        p.d_selectedItemIdentifiersAndIndexes.second.append(i);
    }
    CalculateModuleScoresWorkerClass worker(nullptr, &p);
    bool read = false;
    // The readers are called directly instead of through doWork, which gives access to their
    // result and to what they kept.
    switch (MODULE_LAYOUT) {
    case 0:
        read = worker.readModules_moduleDefinedByGeneMembershipOnly();
        break;
    case 1:
        read = worker.readModules_moduleDefinedByGeneMembershipAndWeight();
        break;
    default:
        read = worker.readModules_moduleDefinedByWeightAndGeneMembership();
        break;
    }

    // What a read keeps, whether it then fails or not.
    const QSet<QString> selected(items.cbegin(), items.cend());
    // The two collections are matched by position, so a difference in length would pair a module
    // with another's members.
    if (worker.moduleIdentifiers().size() != worker.moduleMembersAndWeights().size())
        fuzzInvariantBroken("module identifiers and members differ in length");
    for (const QVector<QPair<QString, double>> &entries : worker.moduleMembersAndWeights()) {
        if (entries.isEmpty())
            fuzzInvariantBroken("a module without members was kept");
        for (const QPair<QString, double> &entry : entries) {
            if (!selected.contains(entry.first))
                fuzzInvariantBroken("a kept module names an item that is not selected");
            // An exact comparison is enough, as 1.0 has an exact representation in a double.
            if (MODULE_LAYOUT == 0 && entry.second != 1.0)
                fuzzInvariantBroken("a member of an unweighted module has a weight other than 1");
        }
    }
    // Set only after the checks, which also cover a failed read.
    if (read)
        lastFuzzOutcome = FuzzOutcome::Accepted;
    return 0;
}
