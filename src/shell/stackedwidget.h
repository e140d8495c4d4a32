#ifndef STACKEDWIDGET_H
#define STACKEDWIDGET_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseresultitem.h"
#include "loglistmodel.h"

#include <QHash>
#include <QSharedPointer>
#include <QStackedWidget>
#include <QUuid>

namespace QtCharts {
class QChartView;
}

class QAbstractItemModel;
class QAbstractItemView;

// The central viewer: a splash page at 0 and one page per dataset and result item, by uuid.
// A dataset's page is built when it is first shown or addressed; until then an empty stand-in
// holds its place, so that a project of thousands of datasets opens at once.
class StackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit StackedWidget(QWidget *parent = nullptr);
    ~StackedWidget() override;

    QtCharts::QChartView *currentChartView();
    QAbstractItemModel *currentTableModel();
    QAbstractItemView *currentTableView();
    int indexOfSelectedTabInDatasetWidget();

    // The page of a uuid, built now when it was not yet.
    QWidget *widget(const QUuid &uuid);
    using QStackedWidget::widget;

    // Removes and later deletes a page that cannot be shown (an allocation failed in it); the
    // splash page shows instead. The item itself stays; it has no page until it is added again.
    void closePage(QWidget *page);

    // Dataset pages refuse edits while a command runs; pages made meanwhile start read-only.
    void setDatasetPagesReadOnly(bool readOnly);
    bool datasetPagesReadOnly() const;

signals:
    void appendLogItem(LogListModel::Type type, QString text);

public slots:
    void addDataset(const QSharedPointer<BaseDataset> &baseDataset);
    void addResultItem(const QSharedPointer<BaseResultItem> &resultItem);
    void annotationsBeginChange(const QUuid &uuid, BaseMatrix::Orientation orientation);
    void annotationsEndChange(const QUuid &uuid, BaseMatrix::Orientation orientation);
    void datasetBeginChange(const QUuid &uuid);
    void datasetEndChange(const QUuid &uuid);
    void matrixDataBeginChange(const QUuid &uuid);
    void matrixDataEndChange(const QUuid &uuid);
    void removeWidget(const QUuid &uuid);
    void setCurrentWidget(const QUuid &uuid);
    void showSelectedOnly(const QUuid &uuid, bool showSelectedOnly);

private:
    class DatasetWidget *datasetPage(const QUuid &uuid);
    QWidget *builtPage(QWidget *page);
    void pageShown(int index);

    QHash<QUuid, QWidget *> d_uuidToWidget;
    // The datasets whose page is not built yet, by the stand-in page in their place.
    QHash<QWidget *, QSharedPointer<BaseDataset>> d_unbuiltPages;
    bool d_datasetPagesReadOnly = false;
};

#endif // STACKEDWIDGET_H
