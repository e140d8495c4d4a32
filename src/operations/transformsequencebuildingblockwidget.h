#ifndef TRANSFORMSEQUENCEBUILDINGBLOCKWIDGET_H
#define TRANSFORMSEQUENCEBUILDINGBLOCKWIDGET_H

#include "transformfunction.h"
#include "transformfunctionlist.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class BaseDialog;
class Ui_TransformSequenceBuildingBlockWidget;

// An ordered sequence of transform steps: a function chosen in a completing combo box, its
// parameters typed into a table, added with "+" and removed with "-". Each step keeps the
// callable made when it was added. It remembers nothing between dialogs.
class TransformSequenceBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    TransformSequenceBuildingBlockWidget(
        BaseDialog *dialog, const QString &identifier, const QString &label);
    ~TransformSequenceBuildingBlockWidget() override;

    QList<TransformSequenceUtils::TransformCallable> formatedTransformFunctionList() const;
    QStringList functionDescriptionsWithParametersReplacement() const;

private slots:
    void comboBox_comboBox_transformFunctions_currentIndexChanged(int index);
    void toolButton_add_clicked();
    void toolButton_remove_clicked();

private:
    TransformSequenceUtils::TransformFunction *functionAt(int index) const;

    Ui_TransformSequenceBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    TransformSequenceUtils::TransformFunctionList d_transformFunctionList;
    // Parallel to the rows of the step table.
    QList<TransformSequenceUtils::TransformCallable> d_transformSequence;
};

#endif // TRANSFORMSEQUENCEBUILDINGBLOCKWIDGET_H
