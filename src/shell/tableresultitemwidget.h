#ifndef TABLERESULTITEMWIDGET_H
#define TABLERESULTITEMWIDGET_H

#include "tableresultitem.h"

#include <QSharedPointer>
#include <QWidget>

class QAbstractItemModel;
class QAbstractItemView;
class Ui_TableResultItemWidget;

// The page of a table result item: a read-only table sorted by clicking a column header.
class TableResultItemWidget : public QWidget
{
    Q_OBJECT

public:
    TableResultItemWidget(QWidget *parent, QSharedPointer<TableResultItem> tableResultItem);
    ~TableResultItemWidget() override;

    QAbstractItemModel *currentTableModel();
    QAbstractItemView *currentTableView();

private:
    Ui_TableResultItemWidget *ui;
    QSharedPointer<TableResultItem> d_tableResultItem;
};

#endif // TABLERESULTITEMWIDGET_H
