/*
 * Declares the common part of the dialogs that gather the settings for reading a text file into
 * columns. Building-block widgets take the user's choices, private slots take a changed path, line
 * or label nature, and the members keep the lines from both ends of the file beside the line
 * numbers chosen. A derived class passes a Form to the constructor and collects the shared
 * settings through commonParameters().
 */
#ifndef BASEIMPORTDIALOG_H
#define BASEIMPORTDIALOG_H

#include "basedialog.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class ComboBoxBuildingBlockWidget;
class SelectDelimiterBuildingBlockWidget;
class SelectFileBuildingBlockWidget;
class SelectHeaderLabelsBuildingBlockWidget;
class SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget;

// The head-and-tail preview and the cascade of line and column choices that the data-matrix and
// the annotation import dialogs share. The data-matrix form adds the data-type and nature blocks.
class BaseImportDialog : public BaseDialog
{
    Q_OBJECT

public:
    enum Form { DataMatrix, Annotations };

    BaseImportDialog(
        QWidget *parent, const QString &title, const QString &identifierForSettings, Form form);
    ~BaseImportDialog() override;

    // The block pointers below have no default initializers, so none may be used before it has
    // been assigned.
    void initializeWidgets() override;

    // How a line is shown in the choice lists: simplified, and shortened around a marker when it
    // has more than 150 characters.
    static QString displayForm(const QString &line);

    ComboBoxBuildingBlockWidget *dataTypeBlock() const;
    SelectFileBuildingBlockWidget *fileBlock() const;
    ComboBoxBuildingBlockWidget *natureBlock() const;
    ComboBoxBuildingBlockWidget *headerLineBlock() const;
    ComboBoxBuildingBlockWidget *firstDataLineBlock() const;
    ComboBoxBuildingBlockWidget *lastDataLineBlock() const;
    SelectDelimiterBuildingBlockWidget *delimiterBlock() const;
    SelectHeaderLabelsBuildingBlockWidget *headerLabelsBlock() const;
    SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *linesBlock() const;

    // Returns a reference, so a caller that needs the lines after the dialog is gone must copy the
    // list.
    const QStringList &headLines() const;
    const QStringList &tailLines() const;
    int lineNumberOfFirstTailLine() const;

protected:
    // The fields both records share, in their order.
    struct CommonParameters
    {
        QString pathToFile;
        int lineNumberOfHeader;
        int lineNumberOfFirstDataLine;
        int lineNumberOfLastDataLine;
        int delimiterType;
        QString delimiter;
        Qt::CaseSensitivity caseSensitivity;
        // In these pairs the number comes first and the text second.
        QPair<int, QString> rowIdentifiers;
        QPair<int, QString> firstDataColumn;
        QPair<int, QString> secondDataColumn;
    };
    // Returns the struct by value, so a result already taken does not follow later changes in the
    // widgets.
    CommonParameters commonParameters();

private slots:
    void pathChanged(QString path);
    void headerLineChanged(int index);
    void firstDataLineChanged(int index);
    void lastDataLineChanged(int index);
    void updateHeaderLabelsWidget();
    void natureOfFirstLabelInHeaderChanged(int index);

private:
    Form d_form;

    ComboBoxBuildingBlockWidget *d_dataTypeBlock;
    SelectFileBuildingBlockWidget *d_fileBlock;
    ComboBoxBuildingBlockWidget *d_natureBlock;
    ComboBoxBuildingBlockWidget *d_headerLineBlock;
    ComboBoxBuildingBlockWidget *d_firstDataLineBlock;
    ComboBoxBuildingBlockWidget *d_lastDataLineBlock;
    SelectDelimiterBuildingBlockWidget *d_delimiterBlock;
    SelectHeaderLabelsBuildingBlockWidget *d_headerLabelsBlock;
    SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *d_linesBlock;

    QStringList d_headLines;
    QStringList d_headLinesShown;
    QStringList d_tailLines;
    QStringList d_tailLinesShown;
    int d_lineNumberOfFirstTailLine;
    int d_lineNumberOfHeader;
    int d_lineNumberOfFirstDataLine;
    int d_lineNumberOfLastDataLine;
};

#endif // BASEIMPORTDIALOG_H
