#ifndef SELECTWITHTOKENSWORKERCLASS_H
#define SELECTWITHTOKENSWORKERCLASS_H

#include "basematrix.h"
#include "selectidentifiersworkerclass.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

class BaseDataset;

// Selects, in place, the candidate identifiers of one dimension whose text or annotation values
// contain or equal one of the tokens, deselects every other identifier of that dimension, and
// logs which tokens matched.
class SelectWithTokensWorkerClass : public SelectIdentifiersWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QStringList annotationLabels;
        QSharedPointer<BaseDataset> baseDataset;
        int caseSensitivity = 0; // 0 Qt::CaseInsensitive, 1 Qt::CaseSensitive
        bool applyToIdentifiers = true;
        int mode = 0; // 0 contains, 1 exact match
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> identifiersAndIndexes;
        QStringList tokens;
    };

    SelectWithTokensWorkerClass(QObject *parent, void *parameters);
    ~SelectWithTokensWorkerClass() override;

    // The text by which QString::compare with Qt::CaseInsensitive tells strings apart: each code
    // point folded on its own, so "ς" and "Σ" meet while "ß" stays one character.
    static QString caseFolded(const QString &text);

    // Position in `tokens` of the first token that `value` matches, -1 when none does. Exact
    // mode looks up the table the constructor builds; contains mode walks the tokens.
    int firstMatchingToken(const QString &value) const;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    Qt::CaseSensitivity d_caseSensitivity;

    // A token's key is its text, folded in exact mode when case insensitive.
    QStringView key(int position) const;
    // The slot holding the key equal to text, else the empty slot where it would go.
    int findSlot(QStringView text, uint hash) const;

    bool d_foldedKeys;
    // The folded keys end to end, and where each starts (one entry more than tokens).
    QString d_keyText;
    QVector<int> d_keyStarts;
    // Open addressing from key to its first position: flat, since a hash node per token cost
    // more than all the lookups.
    struct Slot
    {
        uint hash = 0;
        int position = -1; // -1: empty
    };
    QVector<Slot> d_slots;
    // Per token, the first position of its key; in step with the slots.
    QVector<int> d_representatives;
};

#endif // SELECTWITHTOKENSWORKERCLASS_H
