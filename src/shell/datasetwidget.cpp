/*
 * Builds the page of one dataset: a matrix table and two annotation tables on three tabs, each
 * view on a proxy over a model of the shared dataset. A right-click on a header stamps the menu's
 * shared actions with that header and, where needed, the section and orientation. The triggered
 * slot reads them back through headerOf or editTarget, then copies text to the clipboard or edits.
 * An edit that the other tables also show is bracketed by resets of their models, and each begin
 * needs its matching end.
 */
#include "datasetwidget.h"

#include "annotationsmodel.h"
#include "annotationssortfilterproxymodel.h"
#include "logtext.h"
#include "matrixmodel.h"
#include "matrixsortfilterproxymodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QWidgetAction>

#include <algorithm>

// Builds the page's widget tree. The addTab calls fix the tab numbers, 0 for the matrix, 1 for row
// and 2 for column annotations, and DatasetWidget::tableView depends on them. The class holds
// plain pointers and frees nothing itself: the widgets belong to Qt parents under the page.
class Ui_DatasetWidget
{
public:
    QGridLayout *gridLayout_1;
    QTabWidget *tabWidget;
    QWidget *tab_dataMatrix;
    QGridLayout *gridLayout_2;
    QTableView *tableView_dataMatrix;
    QWidget *tab_rowAnnotations;
    QGridLayout *gridLayout_3;
    QTableView *tableView_rowAnnotations;
    QWidget *tab_columnAnnotations;
    QGridLayout *gridLayout;
    QTableView *tableView_columnAnnotations;

    void setupUi(QWidget *DatasetWidget)
    {
        DatasetWidget->setObjectName(QStringLiteral("DatasetWidget"));
        DatasetWidget->resize(1028, 758);
        DatasetWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        DatasetWidget->setWindowTitle(QStringLiteral("Form"));
        gridLayout_1 = new QGridLayout(DatasetWidget);
        gridLayout_1->setObjectName(QStringLiteral("gridLayout_1"));
        gridLayout_1->setContentsMargins(0, 0, 0, 0);
        tabWidget = new QTabWidget(DatasetWidget);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        tabWidget->setMouseTracking(true);

        // Made without a parent, like the other two tab pages; addTab below hands it to the tab
        // widget, which owns it from then on.
        tab_dataMatrix = new QWidget();
        tab_dataMatrix->setObjectName(QStringLiteral("tab_dataMatrix"));
        gridLayout_2 = new QGridLayout(tab_dataMatrix);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setContentsMargins(0, 0, 0, 0);
        tableView_dataMatrix = new QTableView(tab_dataMatrix);
        tableView_dataMatrix->setObjectName(QStringLiteral("tableView_dataMatrix"));
        tableView_dataMatrix->setMouseTracking(true);
        tableView_dataMatrix->setToolTipDuration(-1);
        tableView_dataMatrix->setFrameShape(QFrame::StyledPanel);
        tableView_dataMatrix->setAlternatingRowColors(true);
        tableView_dataMatrix->setSortingEnabled(false);
        tableView_dataMatrix->verticalHeader()->setDefaultSectionSize(20);
        gridLayout_2->addWidget(tableView_dataMatrix, 0, 0, 1, 1);
        tabWidget->addTab(tab_dataMatrix, QStringLiteral("Data matrix"));

        tab_rowAnnotations = new QWidget();
        tab_rowAnnotations->setObjectName(QStringLiteral("tab_rowAnnotations"));
        gridLayout_3 = new QGridLayout(tab_rowAnnotations);
        gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
        gridLayout_3->setContentsMargins(0, 0, 0, 0);
        tableView_rowAnnotations = new QTableView(tab_rowAnnotations);
        tableView_rowAnnotations->setObjectName(QStringLiteral("tableView_rowAnnotations"));
        tableView_rowAnnotations->setMouseTracking(true);
        tableView_rowAnnotations->setAlternatingRowColors(true);
        tableView_rowAnnotations->setSortingEnabled(false);
        tableView_rowAnnotations->verticalHeader()->setDefaultSectionSize(20);
        gridLayout_3->addWidget(tableView_rowAnnotations, 0, 0, 1, 1);
        tabWidget->addTab(tab_rowAnnotations, QStringLiteral("Row annotations"));

        tab_columnAnnotations = new QWidget();
        tab_columnAnnotations->setObjectName(QStringLiteral("tab_columnAnnotations"));
        gridLayout = new QGridLayout(tab_columnAnnotations);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);
        tableView_columnAnnotations = new QTableView(tab_columnAnnotations);
        tableView_columnAnnotations->setObjectName(QStringLiteral("tableView_columnAnnotations"));
        tableView_columnAnnotations->setSortingEnabled(false);
        tableView_columnAnnotations->verticalHeader()->setDefaultSectionSize(20);
        gridLayout->addWidget(tableView_columnAnnotations, 0, 0, 1, 1);
        tabWidget->addTab(tab_columnAnnotations, QStringLiteral("Column annotations"));

        gridLayout_1->addWidget(tabWidget, 0, 0, 1, 1);
        tabWidget->setCurrentIndex(0);
    }
};

namespace {

// Names of the dynamic properties that the menu code sets on actions and the slots read back. Both
// sides must use the same name: an unknown property reads as an invalid QVariant, not as an error,
// and the slot then does nothing or sees no position.
const char *const headerViewProperty = "headerView";
const char *const indexProperty = "index";
const char *const orientationProperty = "orientation";

// Reads the display role, so the text is what the table shows rather than the stored value. A
// position outside the model gives an invalid index and hence an empty string.
QString cellText(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data(Qt::DisplayRole).toString();
}

QString headerText(const QAbstractItemModel *model, int section, Qt::Orientation orientation)
{
    return model->headerData(section, orientation, Qt::DisplayRole).toString();
}

// Lets callers keep a list of plain item models: the cast picks out those with nesting resets and
// leaves a model of another type alone. endResetOfModel must follow for the same model.
void beginResetOfModel(QAbstractItemModel *model)
{
    if (auto *tableModel = qobject_cast<DatasetTableModel *>(model))
        tableModel->beginReset();
}

void endResetOfModel(QAbstractItemModel *model)
{
    if (auto *tableModel = qobject_cast<DatasetTableModel *>(model))
        tableModel->endReset();
}

} // namespace

// The order matters: setupUi comes first because the rest uses its views, and the models are in
// place before signals and scroll bars are connected. Actions, menus, proxies and the matrix model
// get this page as their parent and go away with it.
DatasetWidget::DatasetWidget(QWidget *parent, const QSharedPointer<BaseDataset> &baseDataset)
    : QWidget(parent)
    , ui(new Ui_DatasetWidget)
    , d_baseDataset(baseDataset)
{
    ui->setupUi(this);

    // The views sit on proxies, so a row or column taken from a view or its selection is a proxy
    // position. Code that addresses the dataset by number must map it to the source first, as
    // setSelection does.
    d_matrixProxy = new MatrixSortFilterProxyModel(this);
    d_matrixModel = new MatrixModel(this, d_baseDataset);
    d_matrixProxy->setSourceModel(d_matrixModel);
    ui->tableView_dataMatrix->setModel(d_matrixProxy);

    d_rowAnnotationsProxy = new AnnotationsSortFilterProxyModel(this);
    d_rowAnnotationsModel
        = new AnnotationsModel(ui->tableView_rowAnnotations, d_baseDataset, BaseMatrix::row);
    d_rowAnnotationsProxy->setSourceModel(d_rowAnnotationsModel);
    ui->tableView_rowAnnotations->setModel(d_rowAnnotationsProxy);

    d_columnAnnotationsProxy = new AnnotationsSortFilterProxyModel(this);
    d_columnAnnotationsModel
        = new AnnotationsModel(ui->tableView_columnAnnotations, d_baseDataset, BaseMatrix::column);
    d_columnAnnotationsProxy->setSourceModel(d_columnAnnotationsModel);
    ui->tableView_columnAnnotations->setModel(d_columnAnnotationsProxy);

    const QList<QTableView *> tables { ui->tableView_dataMatrix, ui->tableView_rowAnnotations,
        ui->tableView_columnAnnotations };
    // Without this policy a header does not emit customContextMenuRequested, and the menu slots
    // connected below would not run.
    for (QTableView *table : tables) {
        table->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
        table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    }

    // Forwards renamed matrix headers to the annotation table that lists the same identifiers.
    connect(d_matrixModel, &QAbstractItemModel::headerDataChanged, this,
        &DatasetWidget::headerDataForMatrixModelChanged);

    // A matrix row is a row of the row annotations, and a matrix column is a row of the column
    // annotations, so the matrix's horizontal bar is paired with a vertical one. Both directions
    // are connected without looping forever, because setValue signals only a real change: moving
    // the matrix to 12 sets the partner to 12, whose signal sets the matrix to 12 again and stops
    // there.
    QScrollBar *matrixVertical = ui->tableView_dataMatrix->verticalScrollBar();
    QScrollBar *matrixHorizontal = ui->tableView_dataMatrix->horizontalScrollBar();
    QScrollBar *rowAnnotationsVertical = ui->tableView_rowAnnotations->verticalScrollBar();
    QScrollBar *columnAnnotationsVertical = ui->tableView_columnAnnotations->verticalScrollBar();
    connect(
        matrixVertical, &QScrollBar::valueChanged, rowAnnotationsVertical, &QScrollBar::setValue);
    connect(
        rowAnnotationsVertical, &QScrollBar::valueChanged, matrixVertical, &QScrollBar::setValue);
    connect(matrixHorizontal, &QScrollBar::valueChanged, columnAnnotationsVertical,
        &QScrollBar::setValue);
    connect(columnAnnotationsVertical, &QScrollBar::valueChanged, matrixHorizontal,
        &QScrollBar::setValue);

    // Headers are grouped by the identifiers they list, not by their direction. The vertical
    // header of the column annotations lists the dataset's columns, so it goes to the slot of the
    // matrix's horizontal header.
    connect(ui->tableView_dataMatrix->verticalHeader(), &QWidget::customContextMenuRequested, this,
        &DatasetWidget::showContextMenuVerticalHeaderDataMatrix);
    connect(ui->tableView_rowAnnotations->verticalHeader(), &QWidget::customContextMenuRequested,
        this, &DatasetWidget::showContextMenuVerticalHeaderDataMatrix);
    connect(ui->tableView_dataMatrix->horizontalHeader(), &QWidget::customContextMenuRequested,
        this, &DatasetWidget::showContextMenuHorizontalHeaderDataMatrix);
    connect(ui->tableView_columnAnnotations->verticalHeader(), &QWidget::customContextMenuRequested,
        this, &DatasetWidget::showContextMenuHorizontalHeaderDataMatrix);
    connect(ui->tableView_rowAnnotations->horizontalHeader(), &QWidget::customContextMenuRequested,
        this, &DatasetWidget::showContextMenuHorizontalHeaderAnnotations);
    connect(ui->tableView_columnAnnotations->horizontalHeader(),
        &QWidget::customContextMenuRequested, this,
        &DatasetWidget::showContextMenuHorizontalHeaderAnnotations);

    // One set of actions serves both header menus, so what an action carries is valid only for the
    // menu opened last. The texts are also the keys of action(); the one for copying to
    // annotations changes whenever an identifier menu is prepared.
    d_copyAction = new QAction(QStringLiteral("Copy"), this);
    d_copyWithHeaderLabelsAction = new QAction(QStringLiteral("Copy with header labels"), this);
    d_copyToAnnotationsAction = new QAction(QStringLiteral("Copy to annotations"), this);
    d_deleteAction = new QAction(QStringLiteral("Delete"), this);
    d_insertAction = new QAction(QStringLiteral("Insert"), this);
    d_selectAction = new QAction(QStringLiteral("Select"), this);
    d_deselectAction = new QAction(QStringLiteral("Deselect"), this);
    // These slots find their header through sender(), so they have to be run by the action's
    // signal; called directly from other code they would find no header and return.
    connect(d_copyAction, &QAction::triggered, this, &DatasetWidget::copy_headerActivated);
    connect(d_copyWithHeaderLabelsAction, &QAction::triggered, this,
        &DatasetWidget::copyWithHeaderLabels_headerActivated);
    connect(d_copyToAnnotationsAction, &QAction::triggered, this,
        &DatasetWidget::copyToAnnotations_headerActivated);
    connect(d_deleteAction, &QAction::triggered, this, &DatasetWidget::delete_headerActivated);
    connect(d_insertAction, &QAction::triggered, this, &DatasetWidget::insert_headerActivated);
    connect(d_selectAction, &QAction::triggered, this, &DatasetWidget::selectData_headerActivated);
    connect(
        d_deselectAction, &QAction::triggered, this, &DatasetWidget::deselectData_headerActivated);

    // The line edit is made without a parent because setDefaultWidget passes its ownership to the
    // action.
    d_renameIdentifierAction = new QWidgetAction(this);
    d_renameIdentifierLineEdit = new QLineEdit();
    d_renameIdentifierAction->setDefaultWidget(d_renameIdentifierLineEdit);
    // editingFinished comes on Return and also when the field loses focus, so the slot may run
    // more than once for one edit. Its test for an unchanged name ends the repeated run.
    connect(d_renameIdentifierLineEdit, &QLineEdit::editingFinished, this,
        &DatasetWidget::renameIdentifier_headerActivated);
    d_renameAnnotationLabelAction = new QWidgetAction(this);
    d_renameAnnotationLabelLineEdit = new QLineEdit();
    d_renameAnnotationLabelAction->setDefaultWidget(d_renameAnnotationLabelLineEdit);
    connect(d_renameAnnotationLabelLineEdit, &QLineEdit::editingFinished, this,
        &DatasetWidget::renameAnnotationLabel_headerActivated);

    d_identifierHeaderMenu = new QMenu(this);
    d_identifierHeaderMenu->addAction(d_copyAction);
    d_identifierHeaderMenu->addAction(d_copyWithHeaderLabelsAction);
    d_identifierHeaderMenu->addSeparator();
    d_identifierHeaderMenu->addAction(d_copyToAnnotationsAction);
    d_identifierHeaderMenu->addSeparator();
    d_identifierHeaderMenu->addAction(d_deleteAction);
    d_identifierHeaderMenu->addAction(d_insertAction);
    d_identifierHeaderMenu->addSeparator();
    d_identifierHeaderMenu->addAction(d_selectAction);
    d_identifierHeaderMenu->addAction(d_deselectAction);
    d_identifierHeaderMenu->addSeparator();
    d_identifierHeaderMenu->addAction(d_renameIdentifierAction);

    d_annotationLabelHeaderMenu = new QMenu(this);
    d_annotationLabelHeaderMenu->addAction(d_copyAction);
    d_annotationLabelHeaderMenu->addAction(d_copyWithHeaderLabelsAction);
    d_annotationLabelHeaderMenu->addSeparator();
    d_annotationLabelHeaderMenu->addAction(d_deleteAction);
    d_annotationLabelHeaderMenu->addAction(d_insertAction);
    d_annotationLabelHeaderMenu->addSeparator();
    d_annotationLabelHeaderMenu->addAction(d_renameAnnotationLabelAction);

    // Connected after the rename slots: Qt calls slots in the order of their connection, so the
    // new name is stored before the menu closes.
    connect(d_renameIdentifierLineEdit, &QLineEdit::editingFinished, d_identifierHeaderMenu,
        &QMenu::close);
    connect(d_renameAnnotationLabelLineEdit, &QLineEdit::editingFinished,
        d_annotationLabelHeaderMenu, &QMenu::close);
}

// Frees only the struct of pointers; the widgets, models and menus are children and are deleted by
// the base class destructor that runs next.
DatasetWidget::~DatasetWidget()
{
    delete ui;
}

// Gives the view's proxy, not the source model, so its rows and columns are those shown under the
// current filter. Null when no tab is current.
QAbstractItemModel *DatasetWidget::currentTableModel()
{
    QAbstractItemView *view = currentTableView();
    return view ? view->model() : nullptr;
}

QAbstractItemView *DatasetWidget::currentTableView()
{
    return tableView(ui->tabWidget->currentIndex());
}

int DatasetWidget::indexOfSelectedTab() const
{
    return ui->tabWidget->currentIndex();
}

// Blocks edits at three levels: the models, the actions and line edits, and d_readOnly, which
// editTarget and copyToAnnotations_headerActivated test again in case a slot still runs. The two
// copy actions stay enabled because they change nothing in the dataset.
void DatasetWidget::setReadOnly(bool readOnly)
{
    d_readOnly = readOnly;
    d_matrixModel->setReadOnly(readOnly);
    d_rowAnnotationsModel->setReadOnly(readOnly);
    d_columnAnnotationsModel->setReadOnly(readOnly);
    // The casts give the braced list one element type, without which the loop over it does not
    // compile.
    for (QAction *action : { d_copyToAnnotationsAction, d_deleteAction, d_insertAction,
             d_selectAction, d_deselectAction, static_cast<QAction *>(d_renameIdentifierAction),
             static_cast<QAction *>(d_renameAnnotationLabelAction) })
        action->setEnabled(!readOnly);
    d_renameIdentifierLineEdit->setEnabled(!readOnly);
    d_renameAnnotationLabelLineEdit->setEnabled(!readOnly);
}

bool DatasetWidget::isReadOnly() const
{
    return d_readOnly;
}

const QSharedPointer<BaseDataset> &DatasetWidget::baseDataset() const
{
    return d_baseDataset;
}

// Numbers follow the order of the addTab calls in setupUi. Another number, such as the -1 that a
// tab widget reports when it has no current tab, gives null.
QTableView *DatasetWidget::tableView(int tab) const
{
    switch (tab) {
    case 0:
        return ui->tableView_dataMatrix;
    case 1:
        return ui->tableView_rowAnnotations;
    case 2:
        return ui->tableView_columnAnnotations;
    default:
        return nullptr;
    }
}

MatrixModel *DatasetWidget::matrixModel() const
{
    return d_matrixModel;
}

AnnotationsModel *DatasetWidget::annotationsModel(BaseMatrix::Orientation orientation) const
{
    return orientation == BaseMatrix::row ? d_rowAnnotationsModel : d_columnAnnotationsModel;
}

QMenu *DatasetWidget::identifierHeaderMenu() const
{
    return d_identifierHeaderMenu;
}

QMenu *DatasetWidget::annotationLabelHeaderMenu() const
{
    return d_annotationLabelHeaderMenu;
}

// Compares with the present text, so the action for copying to annotations is found under its
// first text only until an identifier menu renames it. The two rename actions are not searched;
// they have getters of their own. Null when nothing matches.
QAction *DatasetWidget::action(const QString &text) const
{
    for (QAction *candidate :
        { d_copyAction, d_copyWithHeaderLabelsAction, d_copyToAnnotationsAction, d_deleteAction,
            d_insertAction, d_selectAction, d_deselectAction })
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

QWidgetAction *DatasetWidget::renameIdentifierAction() const
{
    return d_renameIdentifierAction;
}

QWidgetAction *DatasetWidget::renameAnnotationLabelAction() const
{
    return d_renameAnnotationLabelAction;
}

// Brackets a change of one annotation table made elsewhere. The call for the same orientation to
// annotationsEndChange must follow, or that model stays in its reset; pairs may nest, as the model
// counts them.
void DatasetWidget::annotationsBeginChange(BaseMatrix::Orientation orientation)
{
    annotationsModel(orientation)->beginReset();
}

void DatasetWidget::annotationsEndChange(BaseMatrix::Orientation orientation)
{
    annotationsModel(orientation)->endReset();
}

// Puts all three models in reset before the dataset changes as a whole. Needs a matching
// endChange; nested pairs are counted, so views hear of the reset's end at the outermost one.
void DatasetWidget::beginChange()
{
    d_matrixModel->beginReset();
    d_rowAnnotationsModel->beginReset();
    d_columnAnnotationsModel->beginReset();
}

void DatasetWidget::endChange()
{
    d_matrixModel->endReset();
    d_rowAnnotationsModel->endReset();
    d_columnAnnotationsModel->endReset();
}

void DatasetWidget::matrixDataBeginChange()
{
    d_matrixModel->beginReset();
}

void DatasetWidget::matrixDataEndChange()
{
    d_matrixModel->endReset();
}

// The three proxies switch between one begin and one end, so no model leaves its reset while the
// tables still filter differently. setSelection relies on the filters being equal.
void DatasetWidget::showSelectedOnly(bool value)
{
    beginChange();
    d_matrixProxy->setShowSelectedOnly(value);
    d_rowAnnotationsProxy->setShowSelectedOnly(value);
    d_columnAnnotationsProxy->setShowSelectedOnly(value);
    endChange();
}

// Turns the pointer stored by setHeaderProperties back into a header. It is compared with the six
// headers of this page and never dereferenced; the result comes from the table itself. Null for a
// null action, a missing property or no match.
QHeaderView *DatasetWidget::headerOf(QObject *action) const
{
    if (!action)
        return nullptr;
    QVariant value = action->property(headerViewProperty);
    // A property that was never set is an invalid QVariant, whose conversion fails, so such an
    // action ends here.
    if (value.userType() != QMetaType::VoidStar && !value.convert(QMetaType::VoidStar))
        return nullptr;
    void *pointer = value.value<void *>();
    // Only a header of this page is trusted; anything else would be a stale or foreign pointer.
    for (QTableView *table : { ui->tableView_dataMatrix, ui->tableView_rowAnnotations,
             ui->tableView_columnAnnotations }) {
        if (pointer == static_cast<void *>(table->verticalHeader()))
            return table->verticalHeader();
        if (pointer == static_cast<void *>(table->horizontalHeader()))
            return table->horizontalHeader();
    }
    return nullptr;
}

// Positions of rows or columns selected over their whole length, in the view's numbering and in no
// promised order. With three columns, selecting two cells of row 2 does not choose row 2. A table
// without cells has nothing to select and gives an empty list.
QList<int> DatasetWidget::chosenPositions(QHeaderView *header) const
{
    QList<int> positions;
    QItemSelectionModel *selectionModel = header->selectionModel();
    if (!selectionModel)
        return positions;
    if (header->orientation() == Qt::Vertical) {
        for (const QModelIndex &index : selectionModel->selectedRows(0))
            positions << index.row();
    } else {
        for (const QModelIndex &index : selectionModel->selectedColumns(0))
            positions << index.column();
    }
    return positions;
}

// Falls back to the section that was right-clicked when nothing is wholly selected, which is how a
// table without cells can still be edited. With an empty selection and a stored index of 4 the
// result is {4}; a cleared or negative index leaves it empty.
QList<int> DatasetWidget::chosenPositionsOrIndex(QObject *action, QHeaderView *header) const
{
    QList<int> positions = chosenPositions(header);
    if (positions.isEmpty()) {
        bool ok = false;
        const int index = action->property(indexProperty).toInt(&ok);
        if (ok && index >= 0)
            positions << index;
    }
    return positions;
}

// Returns source models rather than proxies, because the nesting resets belong to the source
// models; each proxy follows its source.
QList<QAbstractItemModel *> DatasetWidget::otherModels(const QTableView *table) const
{
    QList<QAbstractItemModel *> models;
    if (table != ui->tableView_dataMatrix)
        models << d_matrixModel;
    if (table != ui->tableView_rowAnnotations)
        models << d_rowAnnotationsModel;
    if (table != ui->tableView_columnAnnotations)
        models << d_columnAnnotationsModel;
    return models;
}

// The common gate of the edits started from a header menu. The fields are filled together at the
// very end, so callers need to test only the model to know that the page is writable and that
// header and table are there.
DatasetWidget::EditTarget DatasetWidget::editTarget(QObject *action) const
{
    EditTarget target;
    if (d_readOnly)
        return target;
    QHeaderView *header = headerOf(action);
    if (!header)
        return target;
    auto *table = qobject_cast<QTableView *>(header->parent());
    QAbstractItemModel *model = table ? table->model() : nullptr;
    if (!model)
        return target;
    target.header = header;
    target.table = table;
    target.model = model;
    return target;
}

// Both resets begin before the edit, so neither model is read as current while the dataset changes
// under it. The edited table's own model gets no reset here and has to announce the change itself.
void DatasetWidget::editKeepingOthersInStep(
    const QTableView *table, const std::function<void()> &edit)
{
    // The other two tables show the same dataset but are not told of the change.
    const QList<QAbstractItemModel *> others = otherModels(table);
    for (QAbstractItemModel *model : others)
        beginResetOfModel(model);
    edit();
    for (QAbstractItemModel *model : others)
        endResetOfModel(model);
}

// Shared path of delete and insert. The callback gets the table's proxy, the header's orientation
// and the positions sorted downwards without repeats. With no position it still runs, on an empty
// list, and its loop does nothing.
void DatasetWidget::editChosenPositions(QObject *action,
    const std::function<void(QAbstractItemModel *, Qt::Orientation, const QList<int> &)> &edit)
{
    const EditTarget target = editTarget(action);
    if (!target.model)
        return;
    // Highest first, so that editing one position leaves the lower ones where they were.
    QList<int> positions = chosenPositionsOrIndex(action, target.header);
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    // std::unique drops only neighbouring repeats, so the sort has to come first: 2, 5, 5, 3
    // becomes 5, 5, 3, 2 and then 5, 3, 2.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    editKeepingOthersInStep(
        target.table, [&] { edit(target.model, target.header->orientation(), positions); });
}

// Takes only wholly selected rows or columns, without the fallback to the clicked section that
// edits have. If there are none, the clipboard keeps its content. Works in a read-only page too.
void DatasetWidget::copy_headerActivated()
{
    QHeaderView *header = headerOf(sender());
    if (!header)
        return;
    const QList<int> positions = chosenPositions(header);
    if (positions.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(
        copyText(header, positions, false), QClipboard::Clipboard);
}

void DatasetWidget::copyWithHeaderLabels_headerActivated()
{
    QHeaderView *header = headerOf(sender());
    if (!header)
        return;
    const QList<int> positions = chosenPositions(header);
    if (positions.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(copyText(header, positions, true), QClipboard::Clipboard);
}

// Cells are parted by TABs and rows by newlines, with no newline at the end. With labels, row r1
// holding 5 and 7 under columns a and b gives two lines: TAB a TAB b, then r1 TAB 5 TAB 7. Chosen
// positions keep the order they are passed in.
QString DatasetWidget::copyText(
    QHeaderView *header, const QList<int> &positions, bool withHeaderLabels) const
{
    const auto *table = header ? qobject_cast<QTableView *>(header->parent()) : nullptr;
    const QAbstractItemModel *model = table ? table->model() : nullptr;
    if (!model)
        return QString();
    const bool rowsChosen = header->orientation() == Qt::Vertical;
    QList<int> rows;
    QList<int> columns;
    if (rowsChosen) {
        rows = positions;
        for (int column = 0; column < model->columnCount(); ++column)
            columns << column;
    } else {
        // Counts come from the proxy, so rows hidden by the filter are not copied.
        for (int row = 0; row < model->rowCount(); ++row)
            rows << row;
        columns = positions;
    }
    QStringList lines;
    for (int row : qAsConst(rows)) {
        QStringList cells;
        if (withHeaderLabels)
            cells << headerText(model, row, Qt::Vertical);
        for (int column : qAsConst(columns))
            cells << cellText(model, row, column);
        lines << cells.join(QLatin1Char('\t'));
    }
    if (!withHeaderLabels)
        return lines.join(QLatin1Char('\n'));
    // The corner cell is empty, so the first line starts with a TAB.
    QString first;
    for (int column : qAsConst(columns))
        first += QLatin1Char('\t') + headerText(model, column, Qt::Horizontal);
    return first + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

// Turns matrix rows into column annotations, or matrix columns into row annotations. The chosen
// side supplies the label and the other side the identifier: with row r1 chosen, a cell of 5 under
// column c1 is stored for identifier c1 under label r1. Other headers than the matrix's are
// refused.
void DatasetWidget::copyToAnnotations_headerActivated()
{
    if (d_readOnly)
        return;
    QHeaderView *header = headerOf(sender());
    if (!header || header->parent() != ui->tableView_dataMatrix)
        return;
    // Read through the proxy, so under the filter only the shown cells are copied.
    const QAbstractItemModel *model = ui->tableView_dataMatrix->model();
    const QList<int> positions = chosenPositions(header);
    if (positions.isEmpty())
        return;
    const bool rowsChosen = header->orientation() == Qt::Vertical;
    AnnotationsModel *target = rowsChosen ? d_columnAnnotationsModel : d_rowAnnotationsModel;
    Annotations &annotations
        = d_baseDataset->annotations(rowsChosen ? BaseMatrix::column : BaseMatrix::row);
    // A value that appendValue refuses is logged together with the one already there, and the
    // copying goes on with the next cell.
    auto store = [&](const QString &identifier, const QString &label, const QVariant &value) {
        if (annotations.appendValue(identifier, label, value))
            return;
        emit appendLogItem(LogListModel::Warning,
            QStringLiteral("discordant annotation value for identifier ")
                + LogText::quoted(identifier) + QStringLiteral(", label ") + LogText::quoted(label)
                + QStringLiteral(", value to set ") + LogText::quoted(value.toString())
                + QStringLiteral(", current value ")
                + LogText::quoted(annotations.value(identifier, label).toString()));
    };
    // The values go straight into the dataset, past the annotations model, which therefore could
    // not announce new labels or identifiers itself. The reset makes it re-read everything. No
    // path between here and endReset may return early, or the model would stay in reset.
    target->beginReset();
    if (rowsChosen) {
        const int columns = model->columnCount();
        for (int row : positions) {
            const QString label = headerText(model, row, Qt::Vertical);
            for (int column = 0; column < columns; ++column)
                store(headerText(model, column, Qt::Horizontal), label,
                    model->index(row, column).data(Qt::DisplayRole));
        }
    } else {
        const int rows = model->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QString identifier = headerText(model, row, Qt::Vertical);
            for (int column : positions)
                store(identifier, headerText(model, column, Qt::Horizontal),
                    model->index(row, column).data(Qt::DisplayRole));
        }
    }
    target->endReset();
}

void DatasetWidget::delete_headerActivated()
{
    editChosenPositions(sender(),
        [](QAbstractItemModel *model, Qt::Orientation orientation, const QList<int> &positions) {
            // Removing one position at a time works because they come highest first: with 5, 3 and
            // 2, removing 5 does not shift 3 or 2.
            for (int position : positions) {
                if (orientation == Qt::Vertical)
                    model->removeRows(position, 1);
                else
                    model->removeColumns(position, 1);
            }
        });
}

// Inserts as many rows or columns as are chosen, in front of each run of neighbours.
void DatasetWidget::insert_headerActivated()
{
    editChosenPositions(sender(),
        [](QAbstractItemModel *model, Qt::Orientation orientation, const QList<int> &positions) {
            // One insertion per run of adjacent positions.
            int i = 0;
            while (i < positions.count()) {
                int j = i;
                // The list descends, so a neighbour is one less than its predecessor. For 7, 6, 5,
                // 2 the first run ends at 5 and inserts three before position 5; the second
                // inserts one before 2. The lower run goes last, so its position has not moved.
                while (j + 1 < positions.count() && positions.at(j + 1) == positions.at(j) - 1)
                    ++j;
                const int lowest = positions.at(j);
                const int count = j - i + 1;
                if (orientation == Qt::Vertical)
                    model->insertRows(lowest, count);
                else
                    model->insertColumns(lowest, count);
                i = j + 1;
            }
        });
}

// Marks the chosen identifiers as selected or not in the dataset's header. sender() is still the
// triggered action here, because the two slots call this directly.
void DatasetWidget::setSelection(bool status)
{
    QObject *action = sender();
    const EditTarget target = editTarget(action);
    QHeaderView *header = target.header;
    // Also ends the call when editTarget gave no model, since casting null gives null. The proxy
    // is needed to map shown positions to those of the dataset.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(target.model);
    if (!proxy)
        return;
    bool ok = false;
    // An unset property fails the conversion, and a number other than the two orientations is
    // refused before the cast to the enumeration.
    const int orientationValue = action->property(orientationProperty).toInt(&ok);
    if (!ok || (orientationValue != BaseMatrix::row && orientationValue != BaseMatrix::column))
        return;
    const auto orientation = static_cast<BaseMatrix::Orientation>(orientationValue);
    Header &identifiers = d_baseDataset->header(orientation);
    // Asking the matrix proxy is enough, as showSelectedOnly sets all three alike.
    const bool filtered = d_matrixProxy->showSelectedOnly();
    // Serves tables without cells under the filter, where no index can be mapped. With selected
    // identifiers at 1, 4 and 6, shown position 2 means 6, while position 3 yields -1 and is
    // dropped below.
    const QList<int> shownSelected = filtered ? identifiers.indexes(true) : QList<int>();
    QList<int> sourcePositions;
    for (int position : chosenPositionsOrIndex(action, header)) {
        const bool byRow = header->orientation() == Qt::Vertical;
        // The cell at 0 in the other direction is only a probe; after mapping, just its row or
        // column is used.
        const QModelIndex index = byRow ? proxy->index(position, 0) : proxy->index(0, position);
        int source = -1;
        if (index.isValid()) {
            const QModelIndex mapped = proxy->mapToSource(index);
            source = byRow ? mapped.row() : mapped.column();
        } else if (!filtered) {
            source = position;
        } else {
            // A table without cells: the shown identifiers are the selected ones, in order.
            source = shownSelected.value(position, -1);
        }
        // Checked for every branch, because the unfiltered one takes the position over unmapped.
        if (source >= 0 && source < identifiers.count(false))
            sourcePositions << source;
    }
    if (sourcePositions.isEmpty())
        return;
    // All three models are reset, since under the filter a changed status adds or removes shown
    // rows or columns in the matrix and in an annotation table.
    beginChange();
    identifiers.setSelectionStatuses(sourcePositions, status);
    endChange();
}

void DatasetWidget::selectData_headerActivated()
{
    setSelection(true);
}

void DatasetWidget::deselectData_headerActivated()
{
    setSelection(false);
}

// Rows and columns of the matrix are both listed in a vertical header on the annotation side, so
// the signal is sent on as vertical for either orientation, with the section numbers unchanged.
void DatasetWidget::headerDataForMatrixModelChanged(
    Qt::Orientation orientation, int first, int last)
{
    AnnotationsModel *target
        = orientation == Qt::Vertical ? d_rowAnnotationsModel : d_columnAnnotationsModel;
    // A resetting model re-reads everything at its end anyway.
    if (target->isResetting())
        return;
    const int rows = target->rowCount();
    // The annotation table may have fewer rows than the matrix has sections; a range that does not
    // fit is dropped rather than cut.
    if (first < 0 || last < first || last >= rows)
        return;
    emit target->headerDataChanged(Qt::Vertical, first, last);
}

// Uses the action member instead of sender(), because here the sender is the line edit, which
// carries no properties. An empty text leaves the identifier as it is.
void DatasetWidget::renameIdentifier_headerActivated()
{
    const EditTarget target = editTarget(d_renameIdentifierAction);
    const QString text = d_renameIdentifierLineEdit->text();
    if (!target.model || text.isEmpty())
        return;
    QAbstractItemModel *model = target.model;
    const Qt::Orientation orientation = target.header->orientation();
    bool ok = false;
    const int section = d_renameIdentifierAction->property(indexProperty).toInt(&ok);
    if (!ok || section < 0)
        return;
    // Stops the repeated editingFinished, and also the case where the field was left without a
    // change, before any model is reset.
    if (model->headerData(section, orientation, Qt::DisplayRole).toString() == text)
        return;
    editKeepingOthersInStep(target.table,
        [&] { model->setHeaderData(section, orientation, text, Qt::EditRole); });
}

// Takes the column from the present selection, not from a stored index, and the menu offers this
// action only when a single column is selected. Unlike an identifier, a label is changed without
// resetting the other models.
void DatasetWidget::renameAnnotationLabel_headerActivated()
{
    const EditTarget target = editTarget(d_renameAnnotationLabelAction);
    const QString text = d_renameAnnotationLabelLineEdit->text();
    if (!target.model || text.isEmpty())
        return;
    QHeaderView *header = target.header;
    QAbstractItemModel *model = target.model;
    const QList<int> positions = chosenPositions(header);
    if (positions.isEmpty())
        return;
    if (model->headerData(positions.first(), header->orientation()).toString() == text)
        return;
    model->setHeaderData(positions.first(), header->orientation(), text, Qt::EditRole);
}

// headerOf expects a void pointer made from a QHeaderView pointer, as here, so that the two
// addresses can be compared.
void DatasetWidget::setHeaderProperties(QObject *target, QHeaderView *header)
{
    target->setProperty(headerViewProperty, QVariant::fromValue(static_cast<void *>(header)));
}

// Selects what was clicked and stamps the actions before the menu opens. rowsOfTable says how the
// identifiers lie in this table, orientation what they are in the dataset; the two differ for the
// column annotations, whose rows are dataset columns. The header's parent must be a table view,
// which the callers check.
void DatasetWidget::prepareIdentifierMenu(QHeaderView *header, int section, bool rowsOfTable,
    BaseMatrix::Orientation orientation, const QString &copyText, bool copyToAnnotationsVisible)
{
    auto *table = qobject_cast<QTableView *>(header->parent());
    QAbstractItemModel *model = table->model();
    QItemSelectionModel *selectionModel = table->selectionModel();
    const bool wholly = rowsOfTable ? selectionModel->isRowSelected(section, QModelIndex())
                                    : selectionModel->isColumnSelected(section, QModelIndex());
    // A click inside a whole selection keeps it, so the action applies to all of it; a click
    // elsewhere replaces it. With rows 2 to 4 selected, clicking 3 keeps the three, and clicking 7
    // leaves only row 7.
    if (!wholly) {
        selectionModel->clearSelection();
        const QModelIndex index = rowsOfTable ? model->index(section, 0) : model->index(0, section);
        // A table without cells has no valid index, so nothing gets selected and the count below
        // is 0. Edits then use the stored section.
        if (index.isValid())
            selectionModel->select(index,
                QItemSelectionModel::ClearAndSelect
                    | (rowsOfTable ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
    }
    const int selectedCount = rowsOfTable ? selectionModel->selectedRows(0).count()
                                          : selectionModel->selectedColumns(0).count();

    setHeaderProperties(d_copyAction, header);
    setHeaderProperties(d_copyWithHeaderLabelsAction, header);
    d_copyToAnnotationsAction->setText(copyText);
    setHeaderProperties(d_copyToAnnotationsAction, header);
    d_copyToAnnotationsAction->setVisible(copyToAnnotationsVisible);
    // The section is stored as the fallback of chosenPositionsOrIndex. The copy actions get none,
    // because they work on the selection alone.
    for (QAction *action : { d_deleteAction, d_insertAction }) {
        setHeaderProperties(action, header);
        action->setProperty(indexProperty, section);
    }
    for (QAction *action : { d_selectAction, d_deselectAction }) {
        setHeaderProperties(action, header);
        action->setProperty(orientationProperty, int(orientation));
        action->setProperty(indexProperty, section);
    }
    // A count of 0 is let through for tables without cells, whose identifiers can still be renamed
    // by section. With two or more the new name would have no single target.
    if (selectedCount < 2) {
        setHeaderProperties(d_renameIdentifierAction, header);
        d_renameIdentifierAction->setProperty(indexProperty, section);
        d_renameIdentifierLineEdit->setText(
            model->headerData(section, header->orientation(), Qt::DisplayRole).toString());
        d_renameIdentifierAction->setVisible(true);
    } else {
        d_renameIdentifierAction->setVisible(false);
    }
    // Copying has no fallback to the section, so without a whole selection these actions would do
    // nothing and are hidden.
    d_copyAction->setVisible(selectedCount > 0);
    d_copyWithHeaderLabelsAction->setVisible(selectedCount > 0);
}

// Serves the vertical headers of the matrix and of the row annotations. Copying to annotations is
// offered for the matrix only, as its slot refuses other tables.
void DatasetWidget::showContextMenuVerticalHeaderDataMatrix(const QPoint &pos)
{
    auto *header = qobject_cast<QHeaderView *>(sender());
    if (!header || !qobject_cast<QTableView *>(header->parent()))
        return;
    // Gives -1 below the last section, where no menu is shown.
    const int section = header->logicalIndexAt(pos.y());
    if (section < 0)
        return;
    prepareIdentifierMenu(header, section, true, BaseMatrix::row,
        QStringLiteral("Copy to column annotations"),
        header->parent() != ui->tableView_rowAnnotations);
    // exec returns only once the menu is closed, so the actions must be stamped by now. The cursor
    // position is global, as exec needs, while pos is relative to the header.
    d_identifierHeaderMenu->exec(QCursor::pos());
}

void DatasetWidget::showContextMenuHorizontalHeaderDataMatrix(const QPoint &pos)
{
    auto *header = qobject_cast<QHeaderView *>(sender());
    if (!header || !qobject_cast<QTableView *>(header->parent()))
        return;
    const bool vertical = header->orientation() == Qt::Vertical;
    // The header of the column annotations is vertical and runs along y, that of the matrix along
    // x.
    const int section = header->logicalIndexAt(vertical ? pos.y() : pos.x());
    if (section < 0)
        return;
    prepareIdentifierMenu(header, section, header->parent() == ui->tableView_columnAnnotations,
        BaseMatrix::column, QStringLiteral("Copy to row annotations"),
        header->parent() != ui->tableView_columnAnnotations);
    d_identifierHeaderMenu->exec(QCursor::pos());
}

void DatasetWidget::showContextMenuHorizontalHeaderAnnotations(const QPoint &pos)
{
    auto *header = qobject_cast<QHeaderView *>(sender());
    auto *table = header ? qobject_cast<QTableView *>(header->parent()) : nullptr;
    if (!table)
        return;
    const QModelIndex cell = table->indexAt(pos);
    if (!cell.isValid())
        return;
    const int column = cell.column();
    QItemSelectionModel *selectionModel = table->selectionModel();
    // Same rule as in prepareIdentifierMenu: a column that is already wholly selected keeps the
    // selection, so that several labels can be copied or deleted at once.
    if (!selectionModel->isColumnSelected(column, QModelIndex())) {
        selectionModel->clearSelection();
        selectionModel->select(
            cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    }
    // These actions are shared with the identifier menu and may still point to the header it was
    // last opened on, so they are stamped afresh.
    for (QAction *action :
        { d_copyAction, d_copyWithHeaderLabelsAction, d_deleteAction, d_insertAction })
        setHeaderProperties(action, header);
    // The label header never falls back to an index left by an identifier menu.
    d_deleteAction->setProperty(indexProperty, QVariant());
    d_insertAction->setProperty(indexProperty, QVariant());
    // An identifier menu may have hidden both for lack of a selection.
    d_copyAction->setVisible(true);
    d_copyWithHeaderLabelsAction->setVisible(true);
    const QModelIndexList columns = selectionModel->selectedColumns(0);
    // The rename slot uses the first selected column, so the action is shown only when there is
    // exactly one.
    if (columns.count() == 1) {
        setHeaderProperties(d_renameAnnotationLabelAction, header);
        d_renameAnnotationLabelLineEdit->setText(
            table->model()
                ->headerData(columns.first().column(), Qt::Horizontal, Qt::DisplayRole)
                .toString());
        d_renameAnnotationLabelAction->setVisible(true);
    } else {
        d_renameAnnotationLabelAction->setVisible(false);
    }
    d_annotationLabelHeaderMenu->exec(QCursor::pos());
}
