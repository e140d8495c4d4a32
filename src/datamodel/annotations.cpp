/*
 * Keeps values by label and identifier behind a copy-on-write pointer. Writing through the
 * non-const d first copies the data if another Annotations shares it, so tests that may refuse a
 * change read through constData() and a refusal copies nothing. Each label has one place in
 * d_labels and one table in d_values, and the methods that add, rename or remove a label change
 * both together. Typed lookups build on value(), and the stream operators write and read the three
 * containers as one record.
 */
#include "annotations.h"

#include "convertfunctions.h"
#include "recordframe.h"
#include "recordvalues.h"

#include <QDataStream>

#include <algorithm>
#include <functional>
#include <limits>

Annotations::Annotations(QObject *parent) : QObject(parent), d(new AnnotationsData) { }

// Shares the data until one of the two objects is written. QObject cannot be copied, so the base
// is built anew under the same parent.
Annotations::Annotations(const Annotations &other) : QObject(other.parent()), d(other.d) { }

Annotations &Annotations::operator=(const Annotations &other)
{
    // The QObject part, with its parent and connections, stays as it was.
    d = other.d;
    return *this;
}

Annotations::~Annotations() = default;

// A label already present is refused and keeps its values.
bool Annotations::appendLabel(const QString &label)
{
    if (d.constData()->d_values.contains(label))
        return false;
    d->d_values.insert(label, QHash<QString, QVariant>());
    d->d_labels.append(label);
    return true;
}

bool Annotations::insertLabel(int index, const QString &label)
{
    return insertLabels(index, QStringList(label));
}

// All or nothing: one known or repeated label refuses the whole list before anything changes. An
// empty list succeeds.
bool Annotations::insertLabels(int index, const QStringList &labels)
{
    if (labels.isEmpty())
        return true;
    const AnnotationsData &current = *d.constData();
    for (const QString &label : labels) {
        if (current.d_values.contains(label))
            return false;
    }
    // A label listed twice would leave two places for one table.
    if (QSet<QString>(labels.cbegin(), labels.cend()).size() != labels.size())
        return false;
    AnnotationsData &data = *d;
    // A negative index inserts at the front, and one past the end appends.
    index = std::clamp(index, 0, int(data.d_labels.size()));
    // Going backwards at a fixed index keeps the given order: A, B at 1 into x, y gives x, B, y
    // and then x, A, B, y.
    for (int i = labels.size() - 1; i >= 0; --i) {
        data.d_labels.insert(index, labels.at(i));
        data.d_values.insert(labels.at(i), QHash<QString, QVariant>());
    }
    return true;
}

bool Annotations::prependLabel(const QString &label)
{
    return insertLabel(0, label);
}

// The index must be valid. Giving a label the name it already has returns false too, because that
// name is taken.
bool Annotations::setLabel(int index, const QString &label)
{
    if (d.constData()->d_values.contains(label))
        return false;
    AnnotationsData &data = *d;
    const QString old = data.d_labels.at(index);
    // The whole table moves to the new key, so the values survive the renaming.
    data.d_values.insert(label, data.d_values.take(old));
    data.d_labels[index] = label;
    return true;
}

// Only the order changes, as tables are found by label and not by position. Both indexes must be
// valid.
void Annotations::swapLabels(int first, int second)
{
    d->d_labels.swapItemsAt(first, second);
}

void Annotations::removeLabel(const QString &label)
{
    d->d_values.remove(label);
    d->d_labels.removeAll(label);
}

void Annotations::removeLabels(const QStringList &labels)
{
    for (const QString &label : labels)
        removeLabel(label);
}

void Annotations::removeLabels(QList<int> indexes)
{
    // Highest index first, so that a removal does not shift those still to come: with 1 and 3,
    // removing 1 first would move the label at 3 to 2.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    for (int index : qAsConst(indexes)) {
        // Indexes outside the list are skipped. The QString copy keeps the text alive while
        // removeLabel changes the list it came from.
        if (index >= 0 && index < d.constData()->d_labels.size())
            removeLabel(QString(d.constData()->d_labels.at(index)));
    }
}

const QString &Annotations::label(int index) const
{
    return d->d_labels.at(index);
}

const QStringList &Annotations::labels() const
{
    return d->d_labels;
}

bool Annotations::containsLabel(const QString &label) const
{
    return d->d_values.contains(label);
}

// Does not overwrite: after 1 is stored for an identifier and label, appending 1 again returns
// true, while appending 2 returns false and leaves the 1.
bool Annotations::appendValue(const QString &identifier, const QString &label,
                              const QVariant &value)
{
    const AnnotationsData &current = *d.constData();
    const auto table = current.d_values.constFind(label);
    if (table != current.d_values.cend()) {
        const auto entry = table->constFind(identifier);
        if (entry != table->cend())
            return *entry == value;
    }
    // The result can be ignored: false only means that the label is already there.
    appendLabel(label);
    d->d_identifiers.insert(identifier);
    d->d_values[label].insert(identifier, value);
    return true;
}

void Annotations::setValue(const QString &identifier, const QString &label, const QVariant &value)
{
    appendLabel(label);
    d->d_values[label].insert(identifier, value);
}

// An unknown label and an identifier without a value both give an invalid QVariant.
QVariant Annotations::value(const QString &identifier, const QString &label) const
{
    const auto table = d->d_values.constFind(label);
    if (table == d->d_values.cend())
        return QVariant();
    return table->value(identifier);
}

// An empty label succeeds with an empty text and no lookup. A missing value also reads as empty
// text, so this overload returns true in every case, unlike the numeric ones.
bool Annotations::value(const QString &identifier, const QString &label, QString &out) const
{
    if (label.isEmpty()) {
        out = QString();
        return true;
    }
    out = value(identifier, label).toString();
    return true;
}

bool Annotations::value(const QString &identifier, const QString &label, int &out) const
{
    if (label.isEmpty()) {
        out = 0;
        return true;
    }
    // Success is that of the conversion, so test the result before relying on out.
    return ConvertFunctions::canConvert(value(identifier, label), out);
}

bool Annotations::value(const QString &identifier, const QString &label, double &out) const
{
    if (label.isEmpty()) {
        out = 0.0;
        return true;
    }
    return ConvertFunctions::canConvert(value(identifier, label), out);
}

// The result has one entry per label, in the order given, and an invalid QVariant where there is
// no value.
QList<QVariant> Annotations::values(const QString &identifier, const QStringList &labels) const
{
    QList<QVariant> result;
    result.reserve(labels.size());
    for (const QString &label : labels)
        result.append(value(identifier, label));
    return result;
}

QList<QVariant> Annotations::values(const QStringList &identifiers, const QString &label) const
{
    QList<QVariant> result;
    result.reserve(identifiers.size());
    // Looks the label up once for all identifiers. The copy shares its content with the stored
    // table, and an unknown label gives an empty table, so the results still line up with the
    // identifiers.
    const QHash<QString, QVariant> table = d->d_values.value(label);
    for (const QString &identifier : identifiers)
        result.append(table.value(identifier));
    return result;
}

QStringList Annotations::values_string(const QStringList &identifiers, const QString &label) const
{
    QStringList result;
    result.reserve(identifiers.size());
    const QHash<QString, QVariant> table = d->d_values.value(label);
    for (const QString &identifier : identifiers)
        result.append(table.value(identifier).toString());
    return result;
}

template<>
bool Annotations::values<QString>(const QStringList &identifiers, const QString &label,
                                  QList<QString> &out) const
{
    // With 2 entries already in out and 3 identifiers, out ends with 5, even for an empty or
    // unknown label. The result is true in each case.
    out.reserve(out.size() + identifiers.size());
    if (label.isEmpty()) {
        for (int i = 0; i < identifiers.size(); ++i)
            out.append(QString());
        return true;
    }
    const QHash<QString, QVariant> table = d->d_values.value(label);
    for (const QString &identifier : identifiers)
        out.append(table.value(identifier).toString());
    return true;
}

void Annotations::removeValue(const QString &identifier, const QString &label)
{
    // Leaving here also keeps operator[] below from creating a table for a label that is not in
    // d_labels.
    if (!d.constData()->d_values.contains(label))
        return;
    AnnotationsData &data = *d;
    data.d_values[label].remove(identifier);
    // The identifier stays known while another label holds an entry for it. With entries under x
    // and y, removing the one under x returns here, and removing the one under y then reaches the
    // last line.
    for (auto it = data.d_values.cbegin(); it != data.d_values.cend(); ++it) {
        if (it->contains(identifier))
            return;
    }
    data.d_identifiers.remove(identifier);
}

// Asks the set of identifiers, whereas the overload with a label looks into that label's table.
bool Annotations::containsIdentifier(const QString &identifier) const
{
    return d->d_identifiers.contains(identifier);
}

bool Annotations::containsIdentifier(const QString &identifier, const QString &label) const
{
    const auto table = d->d_values.constFind(label);
    return table != d->d_values.cend() && table->contains(identifier);
}

const QSet<QString> &Annotations::identifiers() const
{
    return d->d_identifiers;
}

// Values are not indexed, so this walks the label's whole table. Identifiers without an entry
// there cannot be found, whatever value is asked for.
QSet<QString> Annotations::identifiers(const QString &label, const QVariant &value) const
{
    QSet<QString> result;
    const auto table = d->d_values.constFind(label);
    if (table == d->d_values.cend())
        return result;
    for (auto it = table->cbegin(); it != table->cend(); ++it) {
        if (it.value() == value)
            result.insert(it.key());
    }
    return result;
}

QSet<QString> Annotations::identifiers(const QString &label, const QList<QVariant> &values) const
{
    QSet<QString> result;
    const auto table = d->d_values.constFind(label);
    if (table == d->d_values.cend())
        return result;
    for (auto it = table->cbegin(); it != table->cend(); ++it) {
        if (values.contains(it.value()))
            result.insert(it.key());
    }
    return result;
}

// Goes through the given identifiers instead of the table. One without an entry compares as an
// invalid QVariant, so passing QVariant() selects the identifiers that lack a value.
QSet<QString> Annotations::identifiers(const QSet<QString> &identifiers, const QString &label,
                                       const QVariant &value) const
{
    QSet<QString> result;
    for (const QString &identifier : identifiers) {
        if (this->value(identifier, label) == value)
            result.insert(identifier);
    }
    return result;
}

// The labels stay, even where this empties their tables.
void Annotations::removeIdentifier(const QString &identifier)
{
    AnnotationsData &data = *d;
    for (auto it = data.d_values.begin(); it != data.d_values.end(); ++it)
        it->remove(identifier);
    data.d_identifiers.remove(identifier);
}

// Returns true when there is nothing to do, that is, when from is unknown or equals to. False
// means a conflict, with nothing changed.
bool Annotations::renameIdentifier(const QString &from, const QString &to)
{
    const AnnotationsData &current = *d.constData();
    if (!current.d_identifiers.contains(from) || from == to)
        return true;
    if (current.d_identifiers.contains(to)) {
        // Two known identifiers merge only if they agree under each label, and a missing value
        // counts as a difference: from with x = 1 and to with x = 1, y = 2 conflict at y.
        for (const QString &label : current.d_labels) {
            if (value(from, label) != value(to, label))
                return false;
        }
        removeIdentifier(from);
        return true;
    }
    AnnotationsData &data = *d;
    for (const QString &label : qAsConst(data.d_labels)) {
        data.d_identifiers.insert(to);
        QHash<QString, QVariant> &table = data.d_values[label];
        table.insert(to, table.value(from));
    }
    // Comes last, since the loop still reads the values of from.
    removeIdentifier(from);
    return true;
}

// These four type lists are compiled here once for all users. Each needs its extern declaration in
// the header.
template bool Annotations::values<QString, double, int>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<double> &, const QString &, const QSet<int> &,
        std::tuple<QString, double, int> &) const;
template bool Annotations::values<QString, int, int, int>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<int> &, const QString &, const QSet<int> &, const QString &,
        const QSet<int> &, std::tuple<QString, int, int, int> &) const;
template bool Annotations::values<QString, int, double, double>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<int> &, const QString &, const QSet<double> &, const QString &,
        const QSet<double> &, std::tuple<QString, int, double, double> &) const;
template bool Annotations::values<QString, QString, QString, QString>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<QString> &, const QString &, const QSet<QString> &, const QString &,
        const QSet<QString> &, std::tuple<QString, QString, QString, QString> &) const;

// The keys have to stay the same as those compared in operator>>.
QDataStream &operator<<(QDataStream &out, const Annotations &annotations)
{
    const AnnotationsData &data = *annotations.d;
    RecordFrame::writeBegin(out, QStringLiteral("Annotations"));
    out << QStringLiteral("d_labels") << data.d_labels;
    out << QStringLiteral("d_identifiers") << data.d_identifiers;
    out << QStringLiteral("d_values") << data.d_values;
    RecordFrame::writeEnd(out, QStringLiteral("Annotations"));
    return out;
}

QDataStream &operator>>(QDataStream &in, Annotations &annotations)
{
    // Reads into a copy, so a failed or inconsistent read leaves annotations unchanged. A key that
    // does not occur keeps its present content.
    AnnotationsData data(*annotations.d.constData());
    const RecordFrame::Result result =
            RecordFrame::read(in, QStringLiteral("Annotations"), [&](const QString &key) {
                // With || true the lambda tells only whether the key is known, not whether its
                // read worked.
                if (key == QLatin1String("d_labels"))
                    return RecordValues::read(in, data.d_labels) || true;
                if (key == QLatin1String("d_identifiers"))
                    return RecordValues::read(in, data.d_identifiers) || true;
                if (key == QLatin1String("d_values"))
                    return RecordValues::read(in, data.d_values) || true;
                return false;
            });
    if (result != RecordFrame::Complete)
        return in;
    // Labels and value tables name the same labels, each once.
    const QSet<QString> labels(data.d_labels.cbegin(), data.d_labels.cend());
    // Equal sizes plus each table key being a label mean that both name the same set. Labels a, b,
    // a give a set of 2 against a list of 3 and are rejected.
    bool consistent = labels.size() == data.d_labels.size()
            && labels.size() == data.d_values.size();
    for (auto it = data.d_values.cbegin(); consistent && it != data.d_values.cend(); ++it)
        consistent = labels.contains(it.key());
    if (!consistent) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    // The new block replaces only this object's data; other objects that shared the old block keep
    // it.
    annotations.d = new AnnotationsData(data);
    return in;
}
