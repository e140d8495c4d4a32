/*
 * Declares the worker that splits identifiers, and the parameter struct it shares with its dialog.
 * The dialog fills the struct and passes it as an untyped pointer, so both sides must agree on
 * this type.
 */
#ifndef SPLITIDENTIFIERSWORKERCLASS_H
#define SPLITIDENTIFIERSWORKERCLASS_H

#include "baseidentifiersworkerclass.h"
#include "selectdelimiterbuildingblockwidget.h"

// Replaces each chosen identifier by one of the parts a delimiter cuts it into.
class SplitIdentifiersWorkerClass : public BaseIdentifiersWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> baseDataset;
        SelectDelimiterBuildingBlockWidget::DelimiterType delimiterType
            = SelectDelimiterBuildingBlockWidget::Custum;
        QString delimiter;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
        int numberOfTokenToKeep = 1; // counted from 1
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> identifiersAndIndexes;
    };

    SplitIdentifiersWorkerClass(QObject *parent, void *parameters);
    ~SplitIdentifiersWorkerClass() override;

public slots:
    void doWork() override;

private:
    // A copy taken at construction, so later changes to the dialog's struct do not reach a running
    // pass.
    Parameters d_parameters;
};

#endif // SPLITIDENTIFIERSWORKERCLASS_H
