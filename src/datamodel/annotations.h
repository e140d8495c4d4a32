/*
 * Declares a table addressed by label and identifier, and the shared data block that holds it.
 * Values are stored as QVariant; the typed overloads convert on the way out, and the tuple
 * versions of values() read several labels of one identifier and then filter them. Copies share
 * the block until one is written. The bool results of the label methods and of appendValue report
 * a refused change, so callers should look at them.
 */
#ifndef ANNOTATIONS_H
#define ANNOTATIONS_H

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <tuple>
#include <utility>

class QDataStream;

// Copying this block is what a detach does, so each member has to be copyable on its own.
class AnnotationsData : public QSharedData
{
public:
    // Label first, then identifier. The keys are exactly the labels in d_labels, and a label
    // without values has an empty table.
    QHash<QString, QHash<QString, QVariant>> d_values;
    // Holds the order, which the hash cannot, and lists each label once.
    QStringList d_labels;
    // Lets containsIdentifier answer without searching the tables.
    QSet<QString> d_identifiers;
};

// The annotation table of one dimension: ordered labels and, per label, a value per
// identifier text.
class Annotations : public QObject
{
    Q_OBJECT

public:
    explicit Annotations(QObject *parent = nullptr);
    Annotations(const Annotations &other);
    Annotations &operator=(const Annotations &other);
    ~Annotations() override;

    bool appendLabel(const QString &label);
    bool insertLabel(int index, const QString &label);
    bool insertLabels(int index, const QStringList &labels);
    bool prependLabel(const QString &label);
    bool setLabel(int index, const QString &label);
    void swapLabels(int first, int second);
    void removeLabel(const QString &label);
    void removeLabels(const QStringList &labels);
    void removeLabels(QList<int> indexes);
    // The reference points into the shared data, so do not keep it across a change to the labels.
    const QString &label(int index) const;
    const QStringList &labels() const;
    bool containsLabel(const QString &label) const;

    bool appendValue(const QString &identifier, const QString &label, const QVariant &value);
    // Wraps the value and calls the overload above. A QVariant argument picks that overload
    // directly, as a non-template wins over an equal template, so this does not call itself.
    template<typename T>
    bool appendValue(const QString &identifier, const QString &label, const T &value)
    {
        return appendValue(identifier, label, QVariant(value));
    }
    void setValue(const QString &identifier, const QString &label, const QVariant &value);
    template<typename T>
    void setValue(const QString &identifier, const QString &label, const T &value)
    {
        setValue(identifier, label, QVariant(value));
    }

    QVariant value(const QString &identifier, const QString &label) const;
    // In these three overloads the type of out selects the conversion, and an empty label yields
    // an empty or zero value with success.
    bool value(const QString &identifier, const QString &label, QString &out) const;
    bool value(const QString &identifier, const QString &label, int &out) const;
    bool value(const QString &identifier, const QString &label, double &out) const;

    QList<QVariant> values(const QString &identifier, const QStringList &labels) const;
    QList<QVariant> values(const QStringList &identifiers, const QString &label) const;
    QStringList values_string(const QStringList &identifiers, const QString &label) const;
    // Appends, without clearing `out`, the text of each identifier's value under the label.
    template<typename T>
    bool values(const QStringList &identifiers, const QString &label, QList<T> &out) const;

    // Typed values of one identifier under several labels, filtered by allowed values; the
    // out tuple receives the values read whatever the result.
    template<typename T1, typename T2, typename T3>
    bool values(const QString &identifier, const QString &label1, const QSet<T1> &allowed1,
                const QString &label2, const QSet<T2> &allowed2, const QString &label3,
                const QSet<T3> &allowed3, std::tuple<T1, T2, T3> &out) const
    {
        // The tuple holds references to the allowed sets, which is enough because it is used only
        // during this call.
        return valuesOfLabels({ label1, label2, label3 }, identifier,
                              std::forward_as_tuple(allowed1, allowed2, allowed3), out);
    }
    template<typename T1, typename T2, typename T3, typename T4>
    bool values(const QString &identifier, const QString &label1, const QSet<T1> &allowed1,
                const QString &label2, const QSet<T2> &allowed2, const QString &label3,
                const QSet<T3> &allowed3, const QString &label4, const QSet<T4> &allowed4,
                std::tuple<T1, T2, T3, T4> &out) const
    {
        return valuesOfLabels({ label1, label2, label3, label4 }, identifier,
                              std::forward_as_tuple(allowed1, allowed2, allowed3, allowed4),
                              out);
    }

    void removeValue(const QString &identifier, const QString &label);

    bool containsIdentifier(const QString &identifier) const;
    bool containsIdentifier(const QString &identifier, const QString &label) const;
    const QSet<QString> &identifiers() const;
    QSet<QString> identifiers(const QString &label, const QVariant &value) const;
    QSet<QString> identifiers(const QString &label, const QList<QVariant> &values) const;
    // Narrows a given set, so calls can be chained to filter by several labels.
    QSet<QString> identifiers(const QSet<QString> &identifiers, const QString &label,
                              const QVariant &value) const;
    void removeIdentifier(const QString &identifier);
    // Can also merge two identifiers if their values agree.
    bool renameIdentifier(const QString &from, const QString &to);

private:
    // Reads first and filters afterwards. For labels type, empty, empty with "a" allowed for the
    // first and "b" stored, the result is false, yet a QString, double, int tuple holds "b", 0.0,
    // 0.
    template<typename Allowed, typename Out, std::size_t... I>
    bool valuesOfLabels(const std::array<QString, sizeof...(I)> &labels,
                        const QString &identifier, const Allowed &allowed, Out &out,
                        std::index_sequence<I...>) const
    {
        // In the first fold value() stands left of &&, since the other way round a failure would
        // skip the later reads. In the second, ok comes first, so that one failure settles the
        // result. An empty label or an empty allowed set lets its position pass.
        bool ok = true;
        // Every read runs, so the out tuple is filled even after a failed one.
        ((ok = value(identifier, labels[I], std::get<I>(out)) && ok), ...);
        ((ok = ok
                  && (labels[I].isEmpty() || std::get<I>(allowed).isEmpty()
                      || std::get<I>(allowed).contains(std::get<I>(out)))),
         ...);
        return ok;
    }
    // Takes the number of labels from the tuple and supplies the index sequence for the folds. The
    // element types have to be QString, int or double, for which value() has overloads.
    template<typename Allowed, typename... T>
    bool valuesOfLabels(const std::array<QString, sizeof...(T)> &labels, const QString &identifier,
                        const Allowed &allowed, std::tuple<T...> &out) const
    {
        return valuesOfLabels(labels, identifier, allowed, out,
                              std::index_sequence_for<T...>());
    }

    // In const methods d-> does not detach; in the others it does, even if the call only reads.
    QSharedDataPointer<AnnotationsData> d;

    friend QDataStream &operator<<(QDataStream &out, const Annotations &annotations);
    friend QDataStream &operator>>(QDataStream &in, Annotations &annotations);
};

// Must be declared before its first use. The general template has no body, so another T would
// compile but not link.
template<>
bool Annotations::values<QString>(const QStringList &identifiers, const QString &label,
                                  QList<QString> &out) const;

// Keeps other sources from instantiating these lists themselves. An entry without its partner in
// annotations.cpp can end in an unresolved symbol, while type lists not named here are still
// instantiated where they are used.
extern template bool Annotations::values<QString, double, int>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<double> &, const QString &, const QSet<int> &,
        std::tuple<QString, double, int> &) const;
extern template bool Annotations::values<QString, int, int, int>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<int> &, const QString &, const QSet<int> &, const QString &,
        const QSet<int> &, std::tuple<QString, int, int, int> &) const;
extern template bool Annotations::values<QString, int, double, double>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<int> &, const QString &, const QSet<double> &, const QString &,
        const QSet<double> &, std::tuple<QString, int, double, double> &) const;
extern template bool Annotations::values<QString, QString, QString, QString>(
        const QString &, const QString &, const QSet<QString> &, const QString &,
        const QSet<QString> &, const QString &, const QSet<QString> &, const QString &,
        const QSet<QString> &, std::tuple<QString, QString, QString, QString> &) const;

QDataStream &operator<<(QDataStream &out, const Annotations &annotations);
// On failure the object keeps its content, so check the status of the stream.
QDataStream &operator>>(QDataStream &in, Annotations &annotations);

#endif // ANNOTATIONS_H
