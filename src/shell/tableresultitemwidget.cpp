/*
 * Shows a table result item through a chain of three: the model reads the item, the proxy sorts
 * the model's rows, and the view displays the proxy. A header click therefore reorders only the
 * proxy's rows and leaves the item as it was.
 */
#include "tableresultitemwidget.h"

#include "tableresultitemmodel.h"
#include "tableresultitemsortfilterproxymodel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

class Ui_TableResultItemWidget
{
public:
    QVBoxLayout *verticalLayout;
    QTableView *tableView;

    void setupUi(QWidget *TableResultItemWidget)
    {
        TableResultItemWidget->setObjectName(QStringLiteral("TableResultItemWidget"));
        TableResultItemWidget->resize(659, 482);
        TableResultItemWidget->setWindowTitle(QStringLiteral("Form"));
        verticalLayout = new QVBoxLayout(TableResultItemWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        tableView = new QTableView(TableResultItemWidget);
        tableView->setObjectName(QStringLiteral("tableView"));
        tableView->setAlternatingRowColors(true);
        tableView->setSortingEnabled(true);
        tableView->verticalHeader()->setDefaultSectionSize(20);
        verticalLayout->addWidget(tableView);
    }
};

TableResultItemWidget::TableResultItemWidget(
    QWidget *parent, QSharedPointer<TableResultItem> tableResultItem)
    : QWidget(parent)
    , ui(new Ui_TableResultItemWidget)
    , d_tableResultItem(tableResultItem)
{
    // Must come first, as it creates the view that the lines below use.
    ui->setupUi(this);
    // Proxy and model have the page as parent and are deleted with it; a view does not own its
    // model.
    auto *proxy = new TableResultItemSortFilterProxyModel(this);
    auto *model = new TableResultItemModel(this, d_tableResultItem);
    proxy->setSourceModel(model);
    ui->tableView->setModel(proxy);
    // The rows keep the command's order until a header is clicked; the header's default
    // indicator, on the first column, would claim an order they do not have.
    ui->tableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

TableResultItemWidget::~TableResultItemWidget()
{
    // Frees only the struct of pointers. The layout and the view are children of the page, and
    // QWidget deletes them.
    delete ui;
}

QAbstractItemModel *TableResultItemWidget::currentTableModel()
{
    // This is the sorting proxy, so its rows follow the order on screen and its indexes must be
    // mapped before use with the source model.
    return ui->tableView->model();
}

QAbstractItemView *TableResultItemWidget::currentTableView()
{
    return ui->tableView;
}
