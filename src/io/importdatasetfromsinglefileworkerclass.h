/*
 * Declares the worker of the single-file import: settings arrive as an untyped pointer at
 * construction, and doWork is the slot that runs the job. The file, its line reader and the
 * dataset pointer are members, so they outlive a single call and are within reach of the progress
 * slot too.
 */
#ifndef IMPORTDATASETFROMSINGLEFILEWORKERCLASS_H
#define IMPORTDATASETFROMSINGLEFILEWORKERCLASS_H

#include "baseworkerclass.h"
#include "importlinereader.h"
#include "selectdelimiterbuildingblockwidget.h"

#include <QFile>
#include <QPair>
#include <QString>

class BaseDataset;

// Reads a data matrix from a delimited text file into a new dataset of the chosen element type.
class ImportDatasetFromSingleFileWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString datasetDataType;
        QString pathToFile;
        int natureOfFirstLabelInHeader = 0;
        // No line has the number -1, so an unset line number can be told from a chosen one.
        int lineNumberOfHeader = -1;
        int lineNumberOfFirstDataLine = -1;
        int lineNumberOfLastDataLine = -1;
        SelectDelimiterBuildingBlockWidget::DelimiterType delimiterType
            = SelectDelimiterBuildingBlockWidget::Custum;
        QString delimiter;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
        // With all three indexes at their default of 0, ImportDelimitedText::columnIndexesError
        // refuses the record, because it demands row < first.
        QPair<int, QString> indexAndLabelOfColumnDefiningRowIdentifiers { 0, QString() };
        QPair<int, QString> indexAndLabelOfColumnDefiningFirstDataColumn { 0, QString() };
        // An index of -1 means that there is no second data column.
        QPair<int, QString> indexAndLabelOfColumnDefiningSecondDataColumn { 0, QString() };
    };

    ImportDatasetFromSingleFileWorkerClass(QObject *parent, void *parameters);
    ~ImportDatasetFromSingleFileWorkerClass() override;

    // The dataset of an element type text, or null for an unknown text.
    static BaseDataset *createDataset(const QString &datasetDataType);

    void cancel();

public slots:
    void doWork() override;

private slots:
    void updateFileProgress();

private:
    void fail(LogListModel::Type type, const QString &text);
    void warnOfMissingLineFeeds();

    Parameters d_parameters;
    BaseDataset *d_baseDataset;
    QFile d_file;
    // Declared after d_file, so that it is destroyed before the file it can point to.
    ImportLineReader d_lineReader;
};

#endif // IMPORTDATASETFROMSINGLEFILEWORKERCLASS_H
