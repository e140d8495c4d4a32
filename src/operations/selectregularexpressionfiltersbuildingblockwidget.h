#ifndef SELECTREGULAREXPRESSIONFILTERSBUILDINGBLOCKWIDGET_H
#define SELECTREGULAREXPRESSIONFILTERSBUILDINGBLOCKWIDGET_H

#include "basematrix.h"
#include "selectwithregularexpressionworkerclass.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

class BaseDataset;
class BaseDialog;
class QTableWidget;
class Ui_SelectRegularExpressionFiltersBuildingBlockWidget;

// An ordered table of filters, one per row: mode, pattern, syntax, case sensitivity and what the
// filter applies on (the identifiers or one annotation label's values of the orientation). Rows
// are never remembered; the mode and syntax of the last row read become the defaults for new rows.
class SelectRegularExpressionFiltersBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    SelectRegularExpressionFiltersBuildingBlockWidget(BaseDialog *dialog, const QString &identifier,
        const QString &label, QSharedPointer<BaseDataset> dataset);
    ~SelectRegularExpressionFiltersBuildingBlockWidget() override;

    QList<SelectWithRegularExpressionWorkerClass::Filter> getFilters();

    QTableWidget *pointerToInternalTableWidget();

public slots:
    void setOrientation(BaseMatrix::Orientation orientation);

private slots:
    void toolButton_add_clicked();
    void toolButton_remove_clicked();

private:
    Ui_SelectRegularExpressionFiltersBuildingBlockWidget *ui;
    QSharedPointer<BaseDataset> d_baseDataset;
    BaseMatrix::Orientation d_orientation = BaseMatrix::row;
    QString d_identifierForSettings;
    int d_defaultIndexForComboBox_mode = 0;
    int d_defaultIndexForComboBox_syntax = 0;
    bool d_defaultStatusForCheckBox_caseSensitivity = false;
};

#endif // SELECTREGULAREXPRESSIONFILTERSBUILDINGBLOCKWIDGET_H
