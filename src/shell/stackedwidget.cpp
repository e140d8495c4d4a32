#include "stackedwidget.h"

#include "datasetwidget.h"
#include "plotresultitem.h"
#include "plotresultitemwidget.h"
#include "splashwidget.h"
#include "tableresultitem.h"
#include "tableresultitemwidget.h"
#include "textresultitem.h"
#include "textresultitemwidget.h"

#include <QPointer>
#include <QtCharts/QChartView>

StackedWidget::StackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
    // Added first so that it holds index 0, which closePage and setCurrentWidget rely on. It also
    // becomes the current page, so pages added later do not show themselves.
    addWidget(new SplashWidget(this));
    // Qt makes another page current when the current one goes; a stand-in it shows is built.
    connect(this, &QStackedWidget::currentChanged, this, &StackedWidget::pageShown);
}

StackedWidget::~StackedWidget() = default;

// Goes through widget(uuid), so asking for a dataset's page builds it. Null for an unknown uuid
// and for the page of a result item.
DatasetWidget *StackedWidget::datasetPage(const QUuid &uuid)
{
    return qobject_cast<DatasetWidget *>(widget(uuid));
}

QWidget *StackedWidget::widget(const QUuid &uuid)
{
    QWidget *page = d_uuidToWidget.value(uuid, nullptr);
    return page ? builtPage(page) : nullptr;
}

QWidget *StackedWidget::builtPage(QWidget *page)
{
    const auto unbuilt = d_unbuiltPages.find(page);
    if (unbuilt == d_unbuiltPages.end())
        return page;
    // A copy of the shared pointer, since the erase below destroys the one held in the hash.
    const QSharedPointer<BaseDataset> baseDataset = unbuilt.value();
    d_unbuiltPages.erase(unbuilt);
    auto *datasetWidget = new DatasetWidget(nullptr, baseDataset);
    datasetWidget->setReadOnly(d_datasetPagesReadOnly);
    connect(datasetWidget, &DatasetWidget::appendLogItem, this, &StackedWidget::appendLogItem);
    d_uuidToWidget.insert(baseDataset->universallyUniqueIdentifier(), datasetWidget);
    // The page takes the stand-in's place, so the order of the pages stays that of their adding.
    const bool shown = currentWidget() == page;
    insertWidget(indexOf(page), datasetWidget);
    if (shown)
        QStackedWidget::setCurrentWidget(datasetWidget);
    // Comes after the switch above: removing the current page first would make Qt show some other
    // page. Qt's removeWidget does not delete, hence the delete below.
    QStackedWidget::removeWidget(page);
    delete page;
    return datasetWidget;
}

void StackedWidget::pageShown(int index)
{
    QWidget *page = QStackedWidget::widget(index);
    // The page is null when the stack reports index -1. A page already built needs nothing, which
    // also ends the call caused by builtPage's own switch.
    if (!page || !d_unbuiltPages.contains(page))
        return;
    // Qt shows the next page when the current one goes, and when a whole project goes each of
    // its pages in turn: built once that is over, if still on show.
    const QPointer<QWidget> shown(page);
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            if (shown && currentWidget() == shown)
                builtPage(shown);
        },
        Qt::QueuedConnection);
}

void StackedWidget::setDatasetPagesReadOnly(bool readOnly)
{
    d_datasetPagesReadOnly = readOnly;
    for (QWidget *page : qAsConst(d_uuidToWidget))
        if (auto *datasetWidget = qobject_cast<DatasetWidget *>(page))
            datasetWidget->setReadOnly(readOnly);
}

bool StackedWidget::datasetPagesReadOnly() const
{
    return d_datasetPagesReadOnly;
}

QtCharts::QChartView *StackedWidget::currentChartView()
{
    if (auto *page = qobject_cast<PlotResultItemWidget *>(currentWidget()))
        return page->chartView();
    return nullptr;
}

QAbstractItemModel *StackedWidget::currentTableModel()
{
    if (auto *page = qobject_cast<DatasetWidget *>(currentWidget()))
        return page->currentTableModel();
    if (auto *page = qobject_cast<TableResultItemWidget *>(currentWidget()))
        return page->currentTableModel();
    return nullptr;
}

QAbstractItemView *StackedWidget::currentTableView()
{
    if (auto *page = qobject_cast<DatasetWidget *>(currentWidget()))
        return page->currentTableView();
    if (auto *page = qobject_cast<TableResultItemWidget *>(currentWidget()))
        return page->currentTableView();
    return nullptr;
}

int StackedWidget::indexOfSelectedTabInDatasetWidget()
{
    if (auto *page = qobject_cast<DatasetWidget *>(currentWidget()))
        return page->indexOfSelectedTab();
    return -1;
}

void StackedWidget::addDataset(const QSharedPointer<BaseDataset> &baseDataset)
{
    if (!baseDataset)
        return;
    const QUuid uuid = baseDataset->universallyUniqueIdentifier();
    // A second add under the same uuid is ignored, and the first page stays.
    if (d_uuidToWidget.contains(uuid))
        return;
    auto *standIn = new QWidget;
    d_unbuiltPages.insert(standIn, baseDataset);
    d_uuidToWidget.insert(uuid, standIn);
    addWidget(standIn);
}

void StackedWidget::addResultItem(const QSharedPointer<BaseResultItem> &resultItem)
{
    if (!resultItem)
        return;
    const QUuid uuid = resultItem->universallyUniqueIdentifier();
    if (d_uuidToWidget.contains(uuid))
        return;
    QWidget *page = nullptr;
    // The type number picks the page class and the cast confirms it. An unknown number or a failed
    // cast leaves page null, and then nothing is registered.
    switch (resultItem->type()) {
    case 0:
        if (auto item = qSharedPointerObjectCast<TableResultItem>(resultItem))
            page = new TableResultItemWidget(nullptr, item);
        break;
    case 1:
        if (auto item = qSharedPointerObjectCast<PlotResultItem>(resultItem))
            page = new PlotResultItemWidget(nullptr, item);
        break;
    case 2:
        if (auto item = qSharedPointerObjectCast<TextResultItem>(resultItem))
            page = new TextResultItemWidget(nullptr, item);
        break;
    default:
        break;
    }
    if (!page)
        return;
    d_uuidToWidget.insert(uuid, page);
    addWidget(page);
}

void StackedWidget::annotationsBeginChange(const QUuid &uuid, BaseMatrix::Orientation orientation)
{
    if (DatasetWidget *page = datasetPage(uuid))
        page->annotationsBeginChange(orientation);
}

void StackedWidget::annotationsEndChange(const QUuid &uuid, BaseMatrix::Orientation orientation)
{
    if (DatasetWidget *page = datasetPage(uuid))
        page->annotationsEndChange(orientation);
}

void StackedWidget::datasetBeginChange(const QUuid &uuid)
{
    // Builds the page before the change starts if need be, so the begin and the later end reach
    // the same widget.
    if (DatasetWidget *page = datasetPage(uuid))
        page->beginChange();
}

void StackedWidget::datasetEndChange(const QUuid &uuid)
{
    if (DatasetWidget *page = datasetPage(uuid))
        page->endChange();
}

void StackedWidget::matrixDataBeginChange(const QUuid &uuid)
{
    if (DatasetWidget *page = datasetPage(uuid))
        page->matrixDataBeginChange();
}

void StackedWidget::matrixDataEndChange(const QUuid &uuid)
{
    if (DatasetWidget *page = datasetPage(uuid))
        page->matrixDataEndChange();
}

void StackedWidget::removeWidget(const QUuid &uuid)
{
    QWidget *page = d_uuidToWidget.take(uuid);
    if (!page)
        return;
    d_unbuiltPages.remove(page);
    QStackedWidget::removeWidget(page);
    delete page;
}

void StackedWidget::closePage(QWidget *page)
{
    // Refuses null, the splash page and widgets that are not in this stack.
    if (!page || page == QStackedWidget::widget(0) || indexOf(page) < 0)
        return;
    // The caller has a page and not its uuid, so the entry is searched by value. The loop must
    // stop after the erase, which invalidates the iterator.
    for (auto it = d_uuidToWidget.begin(); it != d_uuidToWidget.end(); ++it) {
        if (it.value() == page) {
            d_uuidToWidget.erase(it);
            break;
        }
    }
    d_unbuiltPages.remove(page);
    // Not the page after it, which may be as costly to show.
    if (currentWidget() == page)
        setCurrentIndex(0);
    QStackedWidget::removeWidget(page);
    // Deletion waits for the event loop, as code of the page itself may still be running when it
    // is closed.
    page->deleteLater();
}

void StackedWidget::setCurrentWidget(const QUuid &uuid)
{
    if (QWidget *page = widget(uuid))
        QStackedWidget::setCurrentWidget(page);
    else
        setCurrentIndex(0);
}

void StackedWidget::showSelectedOnly(const QUuid &uuid, bool showSelectedOnly)
{
    if (DatasetWidget *page = datasetPage(uuid))
        page->showSelectedOnly(showSelectedOnly);
}
