#ifndef DATASETWIDGET_H
#define DATASETWIDGET_H

#include "basedataset.h"
#include "basematrix.h"
#include "loglistmodel.h"

#include <QList>
#include <QSharedPointer>
#include <QWidget>

#include <functional>

class AnnotationsModel;
class AnnotationsSortFilterProxyModel;
class MatrixModel;
class MatrixSortFilterProxyModel;
class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QHeaderView;
class QLineEdit;
class QMenu;
class QTableView;
class QWidgetAction;
class Ui_DatasetWidget;

// The page of one dataset: the data matrix, the row annotations and the column annotations,
// each in a tab, with header menus to copy, edit and select identifiers and labels.
class DatasetWidget : public QWidget
{
    Q_OBJECT

public:
    DatasetWidget(QWidget *parent, const QSharedPointer<BaseDataset> &baseDataset);
    ~DatasetWidget() override;

    QAbstractItemModel *currentTableModel();
    QAbstractItemView *currentTableView();
    int indexOfSelectedTab() const;

    // While a command runs the dataset may be read by its worker: every edit is refused, copying
    // still works.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // The clipboard text of the chosen rows (vertical header) or columns (horizontal header).
    QString copyText(QHeaderView *header, const QList<int> &positions, bool withHeaderLabels) const;

    const QSharedPointer<BaseDataset> &baseDataset() const;
    QTableView *tableView(int tab) const;
    MatrixModel *matrixModel() const;
    AnnotationsModel *annotationsModel(BaseMatrix::Orientation orientation) const;
    QMenu *identifierHeaderMenu() const;
    QMenu *annotationLabelHeaderMenu() const;
    QAction *action(const QString &text) const;
    QWidgetAction *renameIdentifierAction() const;
    QWidgetAction *renameAnnotationLabelAction() const;

signals:
    void appendLogItem(LogListModel::Type type, QString text);

public slots:
    void annotationsBeginChange(BaseMatrix::Orientation orientation);
    void annotationsEndChange(BaseMatrix::Orientation orientation);
    void beginChange();
    void endChange();
    void matrixDataBeginChange();
    void matrixDataEndChange();
    void showSelectedOnly(bool value);

private slots:
    void copy_headerActivated();
    void copyWithHeaderLabels_headerActivated();
    void copyToAnnotations_headerActivated();
    void delete_headerActivated();
    void insert_headerActivated();
    void deselectData_headerActivated();
    void headerDataForMatrixModelChanged(Qt::Orientation orientation, int first, int last);
    void renameAnnotationLabel_headerActivated();
    void renameIdentifier_headerActivated();
    void selectData_headerActivated();
    void showContextMenuVerticalHeaderDataMatrix(const QPoint &pos);
    void showContextMenuHorizontalHeaderDataMatrix(const QPoint &pos);
    void showContextMenuHorizontalHeaderAnnotations(const QPoint &pos);

private:
    QHeaderView *headerOf(QObject *action) const;
    QList<int> chosenPositions(QHeaderView *header) const;
    QList<int> chosenPositionsOrIndex(QObject *action, QHeaderView *header) const;
    QList<QAbstractItemModel *> otherModels(const QTableView *table) const;
    // The header an edit action was set up for, with its table and model; all null while the
    // page is read-only or when the action names no header of this page.
    struct EditTarget
    {
        QHeaderView *header = nullptr;
        QTableView *table = nullptr;
        QAbstractItemModel *model = nullptr;
    };
    EditTarget editTarget(QObject *action) const;
    void editKeepingOthersInStep(const QTableView *table, const std::function<void()> &edit);
    void editChosenPositions(QObject *action,
        const std::function<void(QAbstractItemModel *, Qt::Orientation, const QList<int> &)>
            &edit);
    void setSelection(bool status);
    void prepareIdentifierMenu(QHeaderView *header, int section, bool rowsOfTable,
        BaseMatrix::Orientation orientation, const QString &copyText,
        bool copyToAnnotationsVisible);
    void setHeaderProperties(QObject *target, QHeaderView *header);

    Ui_DatasetWidget *ui;
    QSharedPointer<BaseDataset> d_baseDataset;
    MatrixModel *d_matrixModel;
    AnnotationsModel *d_rowAnnotationsModel;
    AnnotationsModel *d_columnAnnotationsModel;
    MatrixSortFilterProxyModel *d_matrixProxy;
    AnnotationsSortFilterProxyModel *d_rowAnnotationsProxy;
    AnnotationsSortFilterProxyModel *d_columnAnnotationsProxy;
    QAction *d_copyAction;
    QAction *d_copyWithHeaderLabelsAction;
    QAction *d_copyToAnnotationsAction;
    QAction *d_deleteAction;
    QAction *d_insertAction;
    QAction *d_selectAction;
    QAction *d_deselectAction;
    QWidgetAction *d_renameIdentifierAction;
    QWidgetAction *d_renameAnnotationLabelAction;
    QLineEdit *d_renameIdentifierLineEdit;
    QLineEdit *d_renameAnnotationLabelLineEdit;
    QMenu *d_identifierHeaderMenu;
    QMenu *d_annotationLabelHeaderMenu;
    bool d_readOnly = false;
};

#endif // DATASETWIDGET_H
