#ifndef IDENTIFIERTESTHELPERS_H
#define IDENTIFIERTESTHELPERS_H

// Small datasets and read-backs shared by the identifier command tests.

#include "../io/recordedworkerrun.h"

#include "annotations.h"
#include "basedataset.h"
#include "dataset.h"
#include "header.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace IdentifierTests {

// Row identifiers with a column "c0" holding 0, 1, 2, ... down the rows.
inline QSharedPointer<BaseDataset> rowDataset(const QStringList &rowIdentifiers)
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    dataset->setName(QStringLiteral("D"));
    dataset->header(BaseMatrix::column).append(QStringLiteral("c0"));
    for (int i = 0; i < rowIdentifiers.size(); ++i)
        dataset->appendVector<double>(
            rowIdentifiers.at(i), QVector<double> { double(i) }, BaseMatrix::row);
    return dataset;
}

// "<identifier> <label>=<value> ..." per annotated identifier, labels in table order, sorted.
inline QStringList annotationDump(const Annotations &annotations)
{
    QStringList dump;
    for (const QString &identifier : annotations.identifiers()) {
        QString line = identifier;
        for (const QString &label : annotations.labels()) {
            const QVariant value = annotations.value(identifier, label);
            if (!value.isNull())
                line += QLatin1Char(' ') + label + QLatin1Char('=') + value.toString();
        }
        dump.append(line);
    }
    std::sort(dump.begin(), dump.end());
    return dump;
}

// Whether the header's lookups agree with its identifiers, position by position.
inline bool lookupsAgree(const Header &header)
{
    for (int i = 0; i < header.count(false); ++i) {
        const QString &identifier = header.identifier(i);
        QList<int> expected;
        QList<int> expectedSelected;
        for (int j = 0; j < header.count(false); ++j)
            if (header.identifier(j) == identifier) {
                expected.append(j);
                if (header.isSelected(j))
                    expectedSelected.append(j);
            }
        if (header.indexes(identifier, false) != expected
            || header.indexes(identifier, true) != expectedSelected)
            return false;
    }
    return true;
}

// The two brackets of the matrix and one dimension's annotations, closed in reverse order.
inline QStringList rewriteBrackets(const BaseDataset &dataset, BaseMatrix::Orientation orientation)
{
    const QString uuid = dataset.universallyUniqueIdentifier().toString();
    const QString o = BaseMatrix::orientationToString(orientation);
    return { QStringLiteral("matrixDataBeginChange ") + uuid,
        QStringLiteral("annotationsBeginChange %1 %2").arg(uuid, o),
        QStringLiteral("annotationsEndChange %1 %2").arg(uuid, o),
        QStringLiteral("matrixDataEndChange ") + uuid };
}

inline QPair<QStringList, QList<int>> chosen(const Header &header, const QList<int> &indexes)
{
    return { header.identifiers(indexes), indexes };
}

} // namespace IdentifierTests

#endif // IDENTIFIERTESTHELPERS_H
