#ifndef EXPORTTOTABDELIMITEDTEXTFILEWORKERCLASS_H
#define EXPORTTOTABDELIMITEDTEXTFILEWORKERCLASS_H

#include "baseworkerclass.h"

#include <QByteArray>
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
    // The cells of one of the program's own tables, held by implicit sharing: the owner's next
    // write detaches from them, so they stay as they were when taken, at no cost per cell.
    class Cells
    {
    public:
        virtual ~Cells() = default;
        // Appends the display text of the source's cell (row, column).
        virtual void appendText(QString &out, int row, int column) const = 0;
        // Appends, for each of the columns, a tab and the text of the source's cell (row, column)
        // in bytes, when all of that text is ASCII; otherwise returns false, and out holds
        // whatever was appended so far.
        virtual bool appendAsciiCells(QByteArray &out, int row, const QVector<int> &columns) const;
        // The bytes the texts of the source's cells at (rows, columns) take at most; a number
        // counts as its longest text, so that nothing is formatted twice.
        virtual qint64 textBytesBound(const QVector<int> &rows, const QVector<int> &columns) const;
    };

    // The table on show as it was when the command started: the view's model may sort,
    // filter, change or go away while the worker writes. Either cells copies the source's cells
    // and rowPositions and columnPositions say where each shown row and column is in it, or rows
    // holds the display values of a model of another kind.
    struct Table
    {
        QStringList columnLabels;
        QStringList rowLabels;
        QVector<QVector<QVariant>> rows;
        QSharedPointer<const Cells> cells;
        QVector<int> rowPositions;
        QVector<int> columnPositions;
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
