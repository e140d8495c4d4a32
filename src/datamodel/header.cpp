#include "header.h"

#include "recordframe.h"
#include "recordreadahead.h"
#include "recordvalues.h"

#include <QDataStream>
#include <QIODevice>
#include <QRandomGenerator64>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Texts that share their data (as a table read from a record shares the identifiers') are the
// same without a look at it, which for tables in hash order is a cache miss each.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

// Whether table is the one rebuildTables makes from the lists (whose positions are 0..n-1),
// taking the selected positions only when selectedOnly is set. Checked in place, without
// building it: every stored position is valid, (selected,) carries its key as identifier and
// comes in ascending order, so no position is in two lists; as many as expected means all.
bool tableOfIdentifiers(const QHash<QString, QList<int>> &table, const HeaderData &lists,
                        bool selectedOnly, int expected)
{
    const int n = lists.d_identifiers.size();
    qint64 total = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QList<int> &indexes = it.value();
        if (indexes.isEmpty())
            return false;
        int previous = -1;
        for (int index : indexes) {
            if (index <= previous || index >= n
                || (selectedOnly && !lists.d_selectionStatus.at(index))
                || !sameText(lists.d_identifiers.at(index), it.key()))
                return false;
            previous = index;
        }
        total += indexes.size();
    }
    return total == expected;
}

bool tableOfSelectedIndexes(const QMap<int, QString> &table, const HeaderData &lists, int expected)
{
    const int n = lists.d_identifiers.size();
    if (table.size() != expected)
        return false;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const int index = it.key();
        if (index < 0 || index >= n || !lists.d_selectionStatus.at(index)
            || !sameText(lists.d_identifiers.at(index), it.value()))
            return false;
    }
    return true;
}

// A stored table of identifiers to positions, read as RecordValues reads a QHash, but sharing
// what the header holds already: a key that is the identifier at its first position takes that
// identifier's text, and a list that is the one same holds for its key takes that list. With
// every position selected a header of n identifiers then holds n texts and n lists, not 3n and
// 2n, and reads without allocating them.
bool readIdentifierTable(QDataStream &in, const QStringList &identifiers,
                         const QHash<QString, QList<int>> &same, QHash<QString, QList<int>> &table)
{
    RecordReadAhead ahead(in);
    quint32 count = 0;
    if (!ahead.read(count) || !ahead.fits(count, 8))
        return false;
    QHash<QString, QList<int>> result;
    if (count > 0)
        result.reserve(int(count));
    QString key;
    std::vector<int> positions;
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!ahead.read(key) || !ahead.read(length) || !ahead.fits(length, 4))
            return false;
        positions.resize(length);
        for (int &position : positions) {
            if (!ahead.read(position))
                return false;
        }
        const bool known = length > 0 && positions.front() >= 0
                && positions.front() < identifiers.size()
                && identifiers.at(positions.front()) == key;
        const QString &text = known ? identifiers.at(positions.front()) : key;
        QList<int> list;
        const auto found = same.constFind(text);
        if (found != same.cend()
            && std::equal(found->cbegin(), found->cend(), positions.cbegin(), positions.cend())) {
            list = *found;
        } else {
            list.reserve(int(length));
            for (int position : positions)
                list.append(position);
        }
        // Stored last entry first: inserting each pair as met rebuilds the same table.
        result.insert(text, list);
    }
    table = std::move(result);
    return true;
}

// The stored map of selected positions to identifiers, each text shared with the identifier at
// its position when the two agree.
bool readSelectedIndexes(QDataStream &in, const QStringList &identifiers, QMap<int, QString> &map)
{
    RecordReadAhead ahead(in);
    quint32 count = 0;
    if (!ahead.read(count) || !ahead.fits(count, 8))
        return false;
    QMap<int, QString> result;
    QString text;
    for (quint32 i = 0; i < count; ++i) {
        int index = 0;
        if (!ahead.read(index) || !ahead.read(text))
            return false;
        const bool known =
                index >= 0 && index < identifiers.size() && identifiers.at(index) == text;
        // Stored from the last position to the first: the hint saves the descent.
        result.insert(result.constBegin(), index, known ? identifiers.at(index) : text);
    }
    map = std::move(result);
    return true;
}

// Whether the bytes at the device's position repeat the bytes [start, end) read before; when
// they do, the device is moved past them, else it stays where it was. A header whose every
// position is selected stores its selected-only table as the full table's bytes again.
bool repeatsStoredBytes(QDataStream &in, qint64 start, qint64 end)
{
    QIODevice *device = in.device();
    if (!device || device->isSequential() || in.status() != QDataStream::Ok || start < 0
        || end <= start || end - start > RecordFrame::bytesLeft(in))
        return false;
    const qint64 here = device->pos();
    const qint64 length = end - start;
    constexpr qint64 chunk = 64 * 1024;
    QByteArray candidate(int(qMin(chunk, length)), Qt::Uninitialized);
    QByteArray stored(candidate.size(), Qt::Uninitialized);
    bool same = true;
    for (qint64 done = 0; same && done < length; done += chunk) {
        const qint64 n = qMin(chunk, length - done);
        same = device->seek(here + done) && device->read(candidate.data(), n) == n
                && device->seek(start + done) && device->read(stored.data(), n) == n
                && std::memcmp(candidate.constData(), stored.constData(), size_t(n)) == 0;
    }
    if (!device->seek(same ? here + length : here)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return same;
}

void removeFirstOccurrence(QHash<QString, QList<int>> &table, const QString &identifier, int index)
{
    auto it = table.find(identifier);
    if (it == table.end())
        return;
    it->removeOne(index);
    if (it->isEmpty())
        table.erase(it);
}

// At its binary-search place: many indexes may share one text (a rewrite giving thousands of
// identifiers the empty text), and sorting the whole list at each insert made that quadratic.
void appendSorted(QHash<QString, QList<int>> &table, const QString &identifier, int index)
{
    QList<int> &list = table[identifier];
    list.insert(std::upper_bound(list.begin(), list.end(), index), index);
}

// The selected-only tables from the lists.
void rebuildSelectedTables(const HeaderData &lists, QHash<QString, QList<int>> &selected,
                           QMap<int, QString> &selectedIndexes)
{
    selected.clear();
    selectedIndexes.clear();
    for (int index : lists.d_indexes) {
        if (!lists.d_selectionStatus.at(index))
            continue;
        const QString &identifier = lists.d_identifiers.at(index);
        // Ascending positions: appending at the end is the cheap form of insert.
        selectedIndexes.insert(selectedIndexes.cend(), index, identifier);
        selected[identifier].append(index);
    }
}

} // namespace

Header::Header(QObject *parent) : QObject(parent), d(new HeaderData) { }

Header::Header(const Header &other) : QObject(other.QObject::parent()), d(other.d) { }

Header &Header::operator=(const Header &other)
{
    d = other.d;
    return *this;
}

Header::~Header() = default;

QString Header::randomIdentifier(int length)
{
    static const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString identifier;
    if (length <= 0)
        return identifier;
    identifier.reserve(length);
    for (int i = 0; i < length; ++i)
        identifier.append(alphabet.at(int(QRandomGenerator64::global()->generate()
                                          % quint32(alphabet.size()))));
    return identifier;
}

QStringList Header::randomIdentifiers(int length, int count)
{
    QStringList identifiers;
    if (count <= 0)
        return identifiers;
    identifiers.reserve(count);
    for (int i = 0; i < count; ++i)
        identifiers.append(randomIdentifier(length));
    return identifiers;
}

void Header::append(const QString &identifier)
{
    const int index = d->d_indexes.size();
    d->d_identifiers.append(identifier);
    d->d_indexes.append(index);
    d->d_selectionStatus.append(true);
    d->d_identifierToIndexes[identifier].append(index);
    d->d_identifierToIndexes_selectedOnly[identifier].append(index);
    d->d_indexToIdentifier_selectedOnly.insert(index, identifier);
}

void Header::append(const QStringList &identifiers)
{
    d->d_identifiers.reserve(d->d_identifiers.size() + identifiers.size());
    for (const QString &identifier : identifiers)
        append(identifier);
}

void Header::insert(int index, const QString &identifier)
{
    insert(index, QStringList(identifier));
}

void Header::insert(int index, const QStringList &identifiers)
{
    HeaderData &data = *d;
    index = std::clamp(index, 0, int(data.d_identifiers.size()));
    for (int i = identifiers.size() - 1; i >= 0; --i) {
        data.d_identifiers.insert(index, identifiers.at(i));
        data.d_selectionStatus.insert(index, true);
        data.d_indexes.append(data.d_indexes.size());
    }
    updateInternalHashesAndMaps();
}

void Header::prepend(const QString &identifier)
{
    insert(0, identifier);
}

void Header::prepend(const QStringList &identifiers)
{
    insert(0, identifiers);
}

void Header::removeWithoutRebuild(int index)
{
    HeaderData &data = *d;
    if (index < 0 || index >= data.d_identifiers.size())
        return;
    data.d_identifiers.removeAt(index);
    data.d_selectionStatus.removeAt(index);
    data.d_indexes.removeLast();
}

void Header::remove(int index)
{
    if (index < 0 || index >= d->d_identifiers.size())
        return;
    removeWithoutRebuild(index);
    updateInternalHashesAndMaps();
}

void Header::remove(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    for (int index : qAsConst(indexes))
        removeWithoutRebuild(index);
    updateInternalHashesAndMaps();
}

void Header::remove(const QString &identifier, bool selectedOnly)
{
    remove(indexes(identifier, selectedOnly));
}

void Header::remove(const QStringList &identifiers, bool selectedOnly)
{
    remove(indexesInContinuousList(identifiers, selectedOnly));
}

void Header::setIdentifier(int index, const QString &identifier)
{
    HeaderData &data = *d;
    const QString old = data.d_identifiers.at(index);
    data.d_identifiers[index] = identifier;
    removeFirstOccurrence(data.d_identifierToIndexes, old, index);
    appendSorted(data.d_identifierToIndexes, identifier, index);
    if (data.d_selectionStatus.at(index)) {
        removeFirstOccurrence(data.d_identifierToIndexes_selectedOnly, old, index);
        appendSorted(data.d_identifierToIndexes_selectedOnly, identifier, index);
        data.d_indexToIdentifier_selectedOnly.insert(index, identifier);
    }
}

void Header::renameIdentifier(const QString &from, const QString &to, bool selectedOnly)
{
    if (from == to)
        return;
    const QList<int> positions = indexes(from, selectedOnly);
    for (int index : positions)
        setIdentifier(index, to);
}

void Header::splitIdentifiers(const QString &delimiter, int token, bool selectedOnly,
                              Qt::SplitBehavior behavior, Qt::CaseSensitivity caseSensitivity)
{
    HeaderData &data = *d;
    for (int i = 0; i < data.d_identifiers.size(); ++i) {
        if (selectedOnly && !data.d_selectionStatus.at(i))
            continue;
        const QStringList parts = data.d_identifiers.at(i).split(delimiter, behavior,
                                                                  caseSensitivity);
        if (token >= 0 && token < parts.size())
            data.d_identifiers[i] = parts.at(token);
    }
    updateInternalHashesAndMaps();
}

void Header::select(int index)
{
    select(QList<int>{index});
}

void Header::select(const QList<int> &indexes)
{
    // Only the positions whose status changes are touched: one by one when few, else through
    // one rebuild of the selected-only tables. An unchanged selection costs one sweep.
    HeaderData &data = *d;
    const int n = data.d_identifiers.size();
    std::vector<bool> wanted(size_t(n), false);
    for (int index : indexes)
        if (index >= 0 && index < n)
            wanted[size_t(index)] = true;
    QList<int> changes;
    qint64 selectedBefore = 0;
    qint64 selectedAfter = 0;
    for (int i = 0; i < n; ++i) {
        const bool before = data.d_selectionStatus.at(i);
        selectedBefore += before;
        selectedAfter += wanted[size_t(i)];
        if (before != wanted[size_t(i)])
            changes.append(i);
    }
    if (changes.size() * qint64(2) < selectedBefore + selectedAfter) {
        for (int index : qAsConst(changes))
            setSelectionStatus(index, wanted[size_t(index)]);
        return;
    }
    for (int index : qAsConst(changes))
        data.d_selectionStatus[index] = wanted[size_t(index)];
    rebuildSelectedTables(data, data.d_identifierToIndexes_selectedOnly,
                          data.d_indexToIdentifier_selectedOnly);
}

void Header::selectAll()
{
    std::fill(d->d_selectionStatus.begin(), d->d_selectionStatus.end(), true);
    updateInternalHashesAndMaps();
}

void Header::deselectAll()
{
    // Nothing is selected afterwards: only the selected-only tables change, and they empty.
    HeaderData &data = *d;
    std::fill(data.d_selectionStatus.begin(), data.d_selectionStatus.end(), false);
    data.d_identifierToIndexes_selectedOnly.clear();
    data.d_indexToIdentifier_selectedOnly.clear();
}

void Header::setSelectionStatus(int index, bool status)
{
    if (d->d_selectionStatus.at(index) == status)
        return;
    HeaderData &data = *d;
    data.d_selectionStatus[index] = status;
    const QString &identifier = data.d_identifiers.at(index);
    if (status) {
        data.d_indexToIdentifier_selectedOnly.insert(index, identifier);
        appendSorted(data.d_identifierToIndexes_selectedOnly, identifier, index);
    } else {
        data.d_indexToIdentifier_selectedOnly.remove(index);
        removeFirstOccurrence(data.d_identifierToIndexes_selectedOnly, identifier, index);
    }
}

void Header::setSelectionStatuses(const QList<int> &indexes, bool status)
{
    // Against many changes one ascending pass over the statuses rebuilds the selected-only tables
    // without a search per item; a few changes into a large selection stay cheaper one by one.
    HeaderData &data = *d;
    if (qint64(indexes.size()) * 4 < data.d_indexToIdentifier_selectedOnly.size()
        || qint64(indexes.size()) * 64 < data.d_identifiers.size()) {
        for (int index : indexes)
            setSelectionStatus(index, status);
        return;
    }
    for (int index : indexes)
        data.d_selectionStatus[index] = status;
    rebuildSelectedTables(data, data.d_identifierToIndexes_selectedOnly,
                          data.d_indexToIdentifier_selectedOnly);
}

void Header::setSelectionStatuses(const QString &identifier, bool status)
{
    setSelectionStatuses(indexes(identifier, false), status);
}

void Header::setSelectionStatuses(const QStringList &identifiers, bool status)
{
    for (const QString &identifier : identifiers)
        setSelectionStatuses(identifier, status);
}

void Header::toggleSelection(int index)
{
    setSelectionStatus(index, !d->d_selectionStatus.at(index));
}

void Header::swap(int first, int second, bool update)
{
    HeaderData &data = *d;
    data.d_identifiers.swapItemsAt(first, second);
    data.d_selectionStatus.swapItemsAt(first, second);
    if (update)
        updateInternalHashesAndMaps();
}

void Header::rebuildTables(const HeaderData &lists, QHash<QString, QList<int>> &all,
                           QHash<QString, QList<int>> &selected,
                           QMap<int, QString> &selectedIndexes)
{
    all.clear();
    for (int index : lists.d_indexes)
        all[lists.d_identifiers.at(index)].append(index);
    rebuildSelectedTables(lists, selected, selectedIndexes);
}

void Header::updateInternalHashesAndMaps()
{
    HeaderData &data = *d;
    rebuildTables(data, data.d_identifierToIndexes, data.d_identifierToIndexes_selectedOnly,
                  data.d_indexToIdentifier_selectedOnly);
}

int Header::count(bool selectedOnly) const
{
    return selectedOnly ? d->d_indexToIdentifier_selectedOnly.size() : d->d_indexes.size();
}

bool Header::contains(const QString &identifier) const
{
    return d->d_identifierToIndexes.contains(identifier);
}

const QString &Header::identifier(int index) const
{
    return d->d_identifiers.at(index);
}

QStringList Header::identifiers(bool selectedOnly) const
{
    if (!selectedOnly)
        return d->d_identifiers;
    return d->d_indexToIdentifier_selectedOnly.values();
}

QStringList Header::identifiers(const QList<int> &indexes) const
{
    QStringList result;
    result.reserve(indexes.size());
    for (int index : indexes)
        result.append(d->d_identifiers.at(index));
    return result;
}

QPair<QStringList, QList<int>> Header::identifiersAndIndexes(bool selectedOnly) const
{
    if (!selectedOnly)
        return qMakePair(d->d_identifiers, d->d_indexes);
    return qMakePair(d->d_indexToIdentifier_selectedOnly.values(),
                     d->d_indexToIdentifier_selectedOnly.keys());
}

QList<int> Header::indexes(bool selectedOnly) const
{
    if (!selectedOnly)
        return d->d_indexes;
    return d->d_indexToIdentifier_selectedOnly.keys();
}

QList<int> Header::indexes(const QString &identifier, bool selectedOnly) const
{
    return identifierToIndexes(selectedOnly).value(identifier);
}

QList<QList<int>> Header::indexes(const QStringList &identifiers, bool selectedOnly) const
{
    QList<QList<int>> result;
    result.reserve(identifiers.size());
    for (const QString &identifier : identifiers)
        result.append(indexes(identifier, selectedOnly));
    return result;
}

QList<int> Header::indexesInContinuousList(const QStringList &identifiers, bool selectedOnly) const
{
    QList<int> result;
    for (const QString &identifier : identifiers)
        result.append(indexes(identifier, selectedOnly));
    return result;
}

const QHash<QString, QList<int>> &Header::identifierToIndexes(bool selectedOnly) const
{
    return selectedOnly ? d->d_identifierToIndexes_selectedOnly : d->d_identifierToIndexes;
}

bool Header::isSelected(int index) const
{
    return d->d_selectionStatus.at(index);
}

const QList<bool> &Header::selectionStatuses() const
{
    return d->d_selectionStatus;
}

QSet<QString> Header::uniqueIdentifiers(bool selectedOnly) const
{
    const QHash<QString, QList<int>> &table = identifierToIndexes(selectedOnly);
    QSet<QString> result;
    result.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        result.insert(it.key());
    return result;
}

QSet<QString> Header::uniqueIdentifiers(const QList<int> &indexes) const
{
    QSet<QString> result;
    for (int index : indexes)
        result.insert(d->d_identifiers.at(index));
    return result;
}

bool Header::areIndexesValid(const QList<int> &indexes) const
{
    const int n = d->d_indexes.size();
    return std::all_of(indexes.cbegin(), indexes.cend(),
                       [n](int index) { return index >= 0 && index < n; });
}

QDataStream &operator<<(QDataStream &out, const Header &header)
{
    const HeaderData &data = *header.d;
    RecordFrame::writeBegin(out, QStringLiteral("Header"));
    out << QStringLiteral("d_identifiers") << data.d_identifiers;
    out << QStringLiteral("d_indexes") << data.d_indexes;
    out << QStringLiteral("d_selectionStatus") << data.d_selectionStatus;
    out << QStringLiteral("d_identifierToIndexes") << data.d_identifierToIndexes;
    out << QStringLiteral("d_identifierToIndexes_selectedOnly")
        << data.d_identifierToIndexes_selectedOnly;
    out << QStringLiteral("d_indexToIdentifier_selectedOnly")
        << data.d_indexToIdentifier_selectedOnly;
    RecordFrame::writeEnd(out, QStringLiteral("Header"));
    return out;
}

QDataStream &operator>>(QDataStream &in, Header &header)
{
    HeaderData data(*header.d.constData());
    // Where the full table read last is stored, to recognise its bytes when they come again.
    qint64 tableStart = -1;
    qint64 tableEnd = -1;
    const RecordFrame::Result result =
            RecordFrame::read(in, QStringLiteral("Header"), [&](const QString &key) {
                if (key == QLatin1String("d_identifiers"))
                    return RecordValues::read(in, data.d_identifiers) || true;
                if (key == QLatin1String("d_indexes"))
                    return RecordValues::read(in, data.d_indexes) || true;
                if (key == QLatin1String("d_selectionStatus"))
                    return RecordValues::read(in, data.d_selectionStatus) || true;
                if (key == QLatin1String("d_identifierToIndexes")) {
                    tableStart = in.device()->pos();
                    readIdentifierTable(in, data.d_identifiers, {}, data.d_identifierToIndexes);
                    tableEnd = in.device()->pos();
                    return true;
                }
                if (key == QLatin1String("d_identifierToIndexes_selectedOnly")) {
                    // The same bytes read the same table: share it rather than build it again.
                    if (repeatsStoredBytes(in, tableStart, tableEnd)) {
                        data.d_identifierToIndexes_selectedOnly = data.d_identifierToIndexes;
                        return true;
                    }
                    return readIdentifierTable(in, data.d_identifiers, data.d_identifierToIndexes,
                                               data.d_identifierToIndexes_selectedOnly)
                            || true;
                }
                if (key == QLatin1String("d_indexToIdentifier_selectedOnly"))
                    return readSelectedIndexes(in, data.d_identifiers,
                                               data.d_indexToIdentifier_selectedOnly)
                            || true;
                return false;
            });
    if (result != RecordFrame::Complete)
        return in;

    // The stored tables are kept as written, but only when they are the ones the lists give:
    // anything else would send lookups out of range.
    const int n = data.d_identifiers.size();
    bool consistent = data.d_indexes.size() == n && data.d_selectionStatus.size() == n;
    for (int i = 0; consistent && i < n; ++i)
        consistent = data.d_indexes.at(i) == i;
    if (consistent) {
        const int selectedCount = int(std::count(
                data.d_selectionStatus.cbegin(), data.d_selectionStatus.cend(), true));
        // The full table, shared as the selected-only one while every position is selected,
        // passes for both at once.
        const bool sharedTable = selectedCount == n
                && data.d_identifierToIndexes_selectedOnly.isSharedWith(data.d_identifierToIndexes);
        consistent = tableOfIdentifiers(data.d_identifierToIndexes, data, false, n)
                && (sharedTable
                    || tableOfIdentifiers(data.d_identifierToIndexes_selectedOnly, data, true,
                                          selectedCount))
                && tableOfSelectedIndexes(data.d_indexToIdentifier_selectedOnly, data,
                                          selectedCount);
    }
    if (!consistent) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    header.d = new HeaderData(data);
    return in;
}
