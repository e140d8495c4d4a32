#ifndef SELECTWITHREGULAREXPRESSIONWORKERCLASS_H
#define SELECTWITHREGULAREXPRESSIONWORKERCLASS_H

#include "basematrix.h"
#include "selectidentifiersworkerclass.h"

#include <QList>
#include <QPair>
#include <QRegExp>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BaseDataset;

// Selects, in place, the candidate identifiers of one dimension that pass an ordered list of
// filters, and deselects every other identifier of that dimension.
class SelectWithRegularExpressionWorkerClass : public SelectIdentifiersWorkerClass
{
    Q_OBJECT

public:
    struct Filter
    {
        int mode = 0; // 0 optional, 1 required
        QString annotationLabel; // empty: the identifiers themselves
        QRegExp regExp;
    };

    struct Parameters
    {
        QSharedPointer<BaseDataset> baseDataset;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QList<Filter> filters;
        QPair<QStringList, QList<int>> identifiersAndIndexes;
    };

    SelectWithRegularExpressionWorkerClass(QObject *parent, void *parameters);
    ~SelectWithRegularExpressionWorkerClass() override;

    // The parameter line of filter `number` (counted from 1).
    static QString filterDescription(int number, const Filter &filter);

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // SELECTWITHREGULAREXPRESSIONWORKERCLASS_H
