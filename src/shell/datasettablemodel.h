#ifndef DATASETTABLEMODEL_H
#define DATASETTABLEMODEL_H

#include "basedataset.h"

#include <QAbstractTableModel>
#include <QSharedPointer>

// What the tables of one dataset's page share: the dataset they read, the read-only state
// while a command runs, and resets that nest.
class DatasetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    DatasetTableModel(QObject *parent, const QSharedPointer<BaseDataset> &baseDataset);

    const QSharedPointer<BaseDataset> &baseDataset() const;
    bool isResetting() const;
    // While a command runs the page is read-only: cells are not editable.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

public slots:
    void beginReset();
    void endReset();

protected:
    QSharedPointer<BaseDataset> d_baseDataset;
    bool d_isResetting = false;
    bool d_readOnly = false;

private:
    // Nested resets keep the model silent until the last end.
    int d_resetDepth = 0;
};

#endif // DATASETTABLEMODEL_H
