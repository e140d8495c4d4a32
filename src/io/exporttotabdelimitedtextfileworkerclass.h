#ifndef EXPORTTOTABDELIMITEDTEXTFILEWORKERCLASS_H
#define EXPORTTOTABDELIMITEDTEXTFILEWORKERCLASS_H

#include "baseworkerclass.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;

// Writes the table on show as tab-delimited text.
class ExportToTabDelimitedTextFileWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    // The display texts of a table, copied in the GUI thread: the view's model may sort, filter,
    // change or go away while the worker writes.
    struct Table
    {
        QStringList columnLabels;
        QStringList rowLabels;
        QVector<QVector<QVariant>> rows;
    };

    struct Parameters
    {
        QString pathToFile;
        QString description;
        QSharedPointer<const Table> table;
    };

    // Must run in the thread of the model.
    static QSharedPointer<const Table> snapshotOfModel(const QAbstractItemModel *model);

    ExportToTabDelimitedTextFileWorkerClass(QObject *parent, void *parameters);
    ~ExportToTabDelimitedTextFileWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // EXPORTTOTABDELIMITEDTEXTFILEWORKERCLASS_H
