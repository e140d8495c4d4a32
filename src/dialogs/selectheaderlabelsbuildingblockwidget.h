/*
 * Declares the widget through which columns are chosen by their header labels, using three combo
 * boxes. BaseImportDialog pushes the tokens of the selected header line in through
 * headerLineChanged() and reads the choices back as pairs of index and label. The public combo
 * pointers let a dialog work with the controls directly.
 */
#ifndef SELECTHEADERLABELSBUILDINGBLOCKWIDGET_H
#define SELECTHEADERLABELSBUILDINGBLOCKWIDGET_H

#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

class BaseDialog;
class QComboBox;
class Ui_SelectHeaderLabelsBuildingBlockWidget;

class SelectHeaderLabelsBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    SelectHeaderLabelsBuildingBlockWidget(BaseDialog *dialog, const QString &identifier);
    ~SelectHeaderLabelsBuildingBlockWidget() override;

    // Each answers (-1, null QString) while its combo holds no entry.
    QPair<int, QString> indexAndLabelForColumnDefiningRowIdentifiers();
    QPair<int, QString> indexAndLabelForColumnDefiningFirstDataColumn();
    QPair<int, QString> indexAndLabelForColumnDefiningSecondDataColumn();

    QComboBox *pointerToInternalComboBoxLabelDefiningRowIdentifiers();
    QComboBox *pointerToInternalComboBoxLabelDefiningFirstDataColumn();
    QComboBox *pointerToInternalComboBoxLabelDefiningSecondDataColumn();

public slots:
    void comboBoxLabelDefiningRowIdentifiersCurrentIndexChanged(int index);
    void comboBoxLabelDefiningFirstDataColumnCurrentIndexChanged(int index);
    // BaseImportDialog sends an empty list when no header line is selected, and puts "[DUMMY]"
    // first when the header's first label already belongs to a data column.
    void headerLineChanged(QStringList tokensOfHeaderLine);

private:
    Ui_SelectHeaderLabelsBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    QStringList d_tokensOfHeaderLine;
    int d_indexOfColumnDefiningRowIdentifiers;
    int d_indexOfColumnDefiningFirstDataColumn;
};

#endif // SELECTHEADERLABELSBUILDINGBLOCKWIDGET_H
