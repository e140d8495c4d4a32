// Feeds arbitrary text, as a file, to the reader of gene-set definition files. The first byte
// chooses the size limits; the rest is the file. The selected probes/genes are "A" to "H".

#include "fuzzoutcome.h"

#include "genesetworkerbase.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Makes the base class's file reader usable on its own: it supplies the size limits and the known
// identifiers that a real run would have prepared, and leaves doWork empty because readGeneSetFile
// is called directly.
class GeneSetFileReader : public GeneSetWorkerBase
{
public:
    GeneSetFileReader(int minimum, int maximum)
    {
        d_parameters.d_minimumSizeOfGeneSet = minimum;
        d_parameters.d_maximumSizeOfGeneSet = maximum;
        // The count is taken before the insertion, so "A" gets 0 and "H" gets 7.
        for (const char *key : { "A", "B", "C", "D", "E", "F", "G", "H" })
            d_identifierToIndex.insert(QLatin1String(key), d_identifierToIndex.count());
    }

    void doWork() override
    {
    }

    int minimum() const
    {
        return d_parameters.d_minimumSizeOfGeneSet;
    }
    int maximum() const
    {
        return d_parameters.d_maximumSizeOfGeneSet;
    }

protected:
    // The base class obtains the limits through this override. minimum() and maximum() read the
    // same object, so the checks use the limits the reader was given.
    const GeneSetParameters &geneSetParameters() const override
    {
        return d_parameters;
    }

private:
    GeneSetParameters d_parameters;
};

// Expects a reader that has handled exactly one file, since it compares the collections with one
// entry after success and none after a refusal.
void checkCollections(const GeneSetFileReader &reader, bool read)
{
    const int entries = read ? 1 : 0;
    if (reader.d_geneSetIdentifiers.size() != entries
        || reader.d_geneSetDescriptions.size() != entries
        || reader.d_geneSetMembers.size() != entries)
        fuzzInvariantBroken(read ? "a read file appended other than one database"
                                 : "a refused file left a database behind");
    // Required after a refusal as well, so it stands before the early return.
    if (reader.d_geneSetFile.isOpen())
        fuzzInvariantBroken("the gene-set file stayed open");
    // After a refusal the collections are empty, and first() below needs an entry.
    if (!read)
        return;
    const QStringList &identifiers = reader.d_geneSetIdentifiers.first();
    const QVector<QSet<QString>> &members = reader.d_geneSetMembers.first();
    if (reader.d_geneSetDescriptions.first().size() != identifiers.size()
        || members.size() != identifiers.size())
        fuzzInvariantBroken("the collections of a database differ in length");
    // A set drops duplicates: identifiers "S", "S", "T" leave two entries against three and break
    // the rule.
    if (QSet<QString>(identifiers.cbegin(), identifiers.cend()).size() != identifiers.size())
        fuzzInvariantBroken("an accepted gene-set identifier repeats");
    for (const QSet<QString> &set : members) {
        // Both limits are inclusive and count distinct members; a minimum of 0 admits an empty
        // set.
        if (set.size() < reader.minimum() || set.size() > reader.maximum())
            fuzzInvariantBroken("an accepted gene set lies outside the size limits");
        for (const QString &member : set)
            if (!reader.d_identifierToIndex.contains(member))
                fuzzInvariantBroken("an accepted gene set keeps an unknown member");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    lastFuzzOutcome = FuzzOutcome::Refused;
    // The byte with the limits must exist; a single byte gives an empty file.
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("genesets.txt"));
    {
        // Closed at the end of this scope, so the text is on file before the reader opens the
        // path.
        const QByteArray text(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(text) != text.size())
            fuzzInvariantBroken("could not write the input file");
    }

    // The low three bits give the minimum and the next three the distance to the maximum, which
    // thus is never smaller. Byte 0x1A gives 2 and 2 + 3 = 5; the top two bits have no effect.
    const int minimum = data[0] & 7;
    GeneSetFileReader reader(minimum, minimum + (data[0] >> 3 & 7));
    const bool read = reader.readGeneSetFile(path);
    // Runs for refused files too, as a refusal must leave nothing behind.
    checkCollections(reader, read);
    if (read)
        lastFuzzOutcome = FuzzOutcome::Accepted;
    return 0;
}
