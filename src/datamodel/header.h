/*
 * Declares an ordered list of identifiers whose whole state sits in one record behind a
 * QSharedDataPointer, so copies can share it until one of them is written to. The lists in the
 * record are the source and the hashes and the map are derived from them, which is why
 * rebuildTables can work from a record alone. Many calls take selectedOnly, which picks between
 * the full tables and those limited to selected positions. The stream operators are friends
 * because they need the record itself.
 */
#ifndef HEADER_H
#define HEADER_H

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

class QDataStream;

class HeaderData : public QSharedData
{
public:
    QStringList d_identifiers;
    QList<int> d_indexes;
    QList<bool> d_selectionStatus;
    // The value is a list because an identifier may stand at several positions: with A, B, A the
    // key A belongs to positions 0 and 2.
    QHash<QString, QList<int>> d_identifierToIndexes;
    QHash<QString, QList<int>> d_identifierToIndexes_selectedOnly;
    // A QMap iterates its keys in ascending order, so walking it visits positions from low to
    // high, which a QHash would not promise.
    QMap<int, QString> d_indexToIdentifier_selectedOnly;
};

// The identifiers of one dimension of a dataset, with positions, selection statuses and
// lookup tables kept in step.
class Header : private QObject
{
    Q_OBJECT

public:
    explicit Header(QObject *parent = nullptr);
    // Copying has to be declared by hand, because QObject cannot be copied and the implicit
    // versions would be deleted.
    Header(const Header &other);
    Header &operator=(const Header &other);
    ~Header() override;

    static QString randomIdentifier(int length);
    static QStringList randomIdentifiers(int length, int count);

    void append(const QString &identifier);
    void append(const QStringList &identifiers);
    void insert(int index, const QString &identifier);
    void insert(int index, const QStringList &identifiers);
    void prepend(const QString &identifier);
    void prepend(const QStringList &identifiers);

    void remove(int index);
    // Taken by value, so whatever is done to the list here leaves the caller's list as it was.
    void remove(QList<int> indexes);
    void remove(const QString &identifier, bool selectedOnly);
    void remove(const QStringList &identifiers, bool selectedOnly);

    void setIdentifier(int index, const QString &identifier);
    void renameIdentifier(const QString &from, const QString &to, bool selectedOnly);
    // The behavior decides what token counts: "a__b" split at "_" gives a, an empty part and b by
    // default, but only a and b with Qt::SkipEmptyParts.
    void splitIdentifiers(const QString &delimiter, int token, bool selectedOnly,
                          Qt::SplitBehavior behavior = Qt::KeepEmptyParts,
                          Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive);

    void select(int index);
    void select(const QList<int> &indexes);
    void selectAll();
    void deselectAll();
    void setSelectionStatus(int index, bool status);
    void setSelectionStatuses(const QList<int> &indexes, bool status);
    void setSelectionStatuses(const QString &identifier, bool status);
    void setSelectionStatuses(const QStringList &identifiers, bool status);
    void toggleSelection(int index);

    void swap(int first, int second, bool update);
    void updateInternalHashesAndMaps();

    int count(bool selectedOnly) const;
    bool contains(const QString &identifier) const;
    const QString &identifier(int index) const;
    QStringList identifiers(bool selectedOnly) const;
    QStringList identifiers(const QList<int> &indexes) const;
    QPair<QStringList, QList<int>> identifiersAndIndexes(bool selectedOnly) const;
    QList<int> indexes(bool selectedOnly) const;
    QList<int> indexes(const QString &identifier, bool selectedOnly) const;
    QList<QList<int>> indexes(const QStringList &identifiers, bool selectedOnly) const;
    QList<int> indexesInContinuousList(const QStringList &identifiers, bool selectedOnly) const;
    // Hands out a reference instead of a copy, so take a copy before changing the header while
    // walking the table.
    const QHash<QString, QList<int>> &identifierToIndexes(bool selectedOnly) const;
    bool isSelected(int index) const;
    const QList<bool> &selectionStatuses() const;
    QSet<QString> uniqueIdentifiers(bool selectedOnly) const;
    QSet<QString> uniqueIdentifiers(const QList<int> &indexes) const;
    bool areIndexesValid(const QList<int> &indexes) const;

    // The three lookup tables rebuilt from the lists, as stored data would hold them.
    static void rebuildTables(const HeaderData &lists, QHash<QString, QList<int>> &all,
                              QHash<QString, QList<int>> &selected,
                              QMap<int, QString> &selectedIndexes);

private:
    void removeWithoutRebuild(int index);

    QSharedDataPointer<HeaderData> d;

    friend QDataStream &operator<<(QDataStream &out, const Header &header);
    friend QDataStream &operator>>(QDataStream &in, Header &header);
};

QDataStream &operator<<(QDataStream &out, const Header &header);
QDataStream &operator>>(QDataStream &in, Header &header);

#endif // HEADER_H
