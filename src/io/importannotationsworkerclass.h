/*
 * Declares the worker that imports annotations, with the parameters it runs on and the file and
 * reader it keeps open during the run. The parameters are copied at construction, and doWork then
 * uses only that copy.
 */
#ifndef IMPORTANNOTATIONSWORKERCLASS_H
#define IMPORTANNOTATIONSWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"
#include "importlinereader.h"
#include "selectdelimiterbuildingblockwidget.h"

#include <QFile>
#include <QPair>
#include <QSharedPointer>
#include <QString>

class BaseDataset;

// Reads row or column annotations from a delimited text file into an existing dataset, in place.
class ImportAnnotationsWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> dataset;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QString pathToFile;
        // Line numbers count from 1, so -1 matches no line. A last line left at -1 never stops the
        // reading, which then runs to the end of the file and ends with a warning.
        int lineNumberOfHeader = -1;
        int lineNumberOfFirstDataLine = -1;
        int lineNumberOfLastDataLine = -1;
        SelectDelimiterBuildingBlockWidget::DelimiterType delimiterType
            = SelectDelimiterBuildingBlockWidget::Custum;
        QString delimiter;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
        QPair<int, QString> indexAndLabelOfColumnDefiningRowIdentifiers { 0, QString() };
        QPair<int, QString> indexAndLabelOfColumnDefiningFirstDataColumn { 0, QString() };
        QPair<int, QString> indexAndLabelOfColumnDefiningSecondDataColumn { 0, QString() };
    };

    ImportAnnotationsWorkerClass(QObject *parent, void *parameters);
    ~ImportAnnotationsWorkerClass() override;

    const Parameters &parameters() const;

public slots:
    void doWork() override;

private slots:
    void updateFileProgress();

private:
    Parameters d_parameters;
    // Declared before the reader that uses it: members are destroyed in reverse order, so the
    // reader goes first.
    QFile d_file;
    ImportLineReader d_lineReader;
};

#endif // IMPORTANNOTATIONSWORKERCLASS_H
