/*
 * Lets the user assemble a sequence of transforms and hands it out as callables and as matching
 * texts. Choosing a combo box entry fills the parameter table with editors that write each change
 * of their text into the chosen TransformFunction. The add button then captures those values
 * twice, as a text row in the step table and as a callable in d_transformSequence; the remove
 * button takes both away. Row number and list position have to stay equal, because one getter
 * reads the list and the other the table.
 */
#include "transformsequencebuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>

using TransformSequenceUtils::TransformFunction;

// Holds plain pointers to the widgets, which are unset until setupUi() has run. The widgets belong
// to the form through Qt's parent relation, so deleting this object does not delete them.
class Ui_TransformSequenceBuildingBlockWidget
{
public:
    QGridLayout *gridLayout_2;
    QLabel *label;
    QFrame *line;
    QGridLayout *gridLayout;
    QTableWidget *tableWidget_transformFunctions;
    QLabel *label_2;
    QComboBox *comboBox_transformFunctions;
    QLabel *label_3;
    QTableWidget *tableWidget_parameters;
    QToolButton *toolButton_add;
    QToolButton *toolButton_remove;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("TransformSequenceBuildingBlockWidget"));
        gridLayout_2 = new QGridLayout(form);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setSpacing(0);
        gridLayout_2->setContentsMargins(0, 0, 0, 0);

        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("Define transform sequence"));
        gridLayout_2->addWidget(label, 0, 0);
        line = BuildingBlockParts::createLine(form);
        gridLayout_2->addWidget(line, 1, 0, 1, 3);

        // Starts without a parent; addLayout() further down hands it to gridLayout_2.
        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));

        tableWidget_transformFunctions = new QTableWidget(form);
        tableWidget_transformFunctions->setObjectName(
            QStringLiteral("tableWidget_transformFunctions"));
        tableWidget_transformFunctions->setColumnCount(2);
        tableWidget_transformFunctions->setHorizontalHeaderLabels(
            { QString(), QStringLiteral("Transform function") });
        // Removal asks for selectedRows(), which reports a row only when all of its columns are
        // selected. Selecting whole rows makes a click on either cell enough.
        tableWidget_transformFunctions->setSelectionBehavior(QAbstractItemView::SelectRows);
        // A step's text must keep describing the callable it stands for.
        tableWidget_transformFunctions->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tableWidget_transformFunctions->horizontalHeader()->setStretchLastSection(true);
        tableWidget_transformFunctions->verticalHeader()->setDefaultSectionSize(20);
        gridLayout->addWidget(tableWidget_transformFunctions, 0, 0, 1, 2);

        label_2 = BuildingBlockParts::createLabel(form, QStringLiteral("label_2"),
            QStringLiteral("Select transform function"), BuildingBlockParts::greyStyleSheet());
        gridLayout->addWidget(label_2, 1, 0);
        comboBox_transformFunctions = new QComboBox(form);
        comboBox_transformFunctions->setObjectName(QStringLiteral("comboBox_transformFunctions"));
        // A combo box takes a completer only while it has a line edit, so this has to precede the
        // setCompleter() call in the constructor.
        comboBox_transformFunctions->setEditable(true);
        // Typed text selects among the functions; it never becomes an entry of its own.
        comboBox_transformFunctions->setInsertPolicy(QComboBox::NoInsert);
        gridLayout->addWidget(comboBox_transformFunctions, 1, 1);

        label_3 = BuildingBlockParts::createLabel(form, QStringLiteral("label_3"),
            QStringLiteral("Define parameters"), BuildingBlockParts::greyStyleSheet());
        label_3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        gridLayout->addWidget(label_3, 2, 0);
        tableWidget_parameters = new QTableWidget(form);
        tableWidget_parameters->setObjectName(QStringLiteral("tableWidget_parameters"));
        tableWidget_parameters->setColumnCount(2);
        tableWidget_parameters->setHorizontalHeaderLabels(
            { QStringLiteral("Label"), QStringLiteral("Value") });
        tableWidget_parameters->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        tableWidget_parameters->horizontalHeader()->setStretchLastSection(true);
        tableWidget_parameters->verticalHeader()->setVisible(false);
        tableWidget_parameters->verticalHeader()->setDefaultSectionSize(25);
        gridLayout->addWidget(tableWidget_parameters, 2, 1);
        gridLayout_2->addLayout(gridLayout, 2, 0, 1, 3);

        gridLayout_2->addItem(
            new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
        toolButton_add = new QToolButton(form);
        toolButton_add->setObjectName(QStringLiteral("toolButton_add"));
        toolButton_add->setText(QStringLiteral("+"));
        gridLayout_2->addWidget(toolButton_add, 3, 1);
        toolButton_remove = new QToolButton(form);
        toolButton_remove->setObjectName(QStringLiteral("toolButton_remove"));
        toolButton_remove->setText(QStringLiteral("-"));
        gridLayout_2->addWidget(toolButton_remove, 3, 2);
    }
};

TransformSequenceBuildingBlockWidget::TransformSequenceBuildingBlockWidget(
    BaseDialog *dialog, const QString &identifier, const QString &label)
    : QWidget(dialog)
    , ui(new Ui_TransformSequenceBuildingBlockWidget)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    const QStringList descriptions = d_transformFunctionList.functionDescriptions();
    ui->comboBox_transformFunctions->addItems(descriptions);
    // Takes the place of the combo box's own completer, which matches only the beginning of an
    // entry; this one finds the typed text anywhere in it, in upper or lower case.
    auto *completer = new QCompleter(descriptions, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    ui->comboBox_transformFunctions->setCompleter(completer);

    connect(ui->comboBox_transformFunctions, QOverload<int>::of(&QComboBox::currentIndexChanged),
        this,
        &TransformSequenceBuildingBlockWidget::
            comboBox_comboBox_transformFunctions_currentIndexChanged);
    connect(ui->toolButton_add, &QToolButton::clicked, this,
        &TransformSequenceBuildingBlockWidget::toolButton_add_clicked);
    connect(ui->toolButton_remove, &QToolButton::clicked, this,
        &TransformSequenceBuildingBlockWidget::toolButton_remove_clicked);

    // addItems() made the first entry current before the signal was connected, so the parameter
    // table is filled by a direct call this once.
    comboBox_comboBox_transformFunctions_currentIndexChanged(
        ui->comboBox_transformFunctions->currentIndex());
}

TransformSequenceBuildingBlockWidget::~TransformSequenceBuildingBlockWidget()
{
    delete ui;
}

TransformFunction *TransformSequenceBuildingBlockWidget::functionAt(int index) const
{
    const QList<TransformFunction *> &functions = d_transformFunctionList.d_transformFunctions;
    // A combo box without a current entry reports -1. That gives null here, and both callers stop
    // on it.
    return index >= 0 && index < functions.size() ? functions.at(index) : nullptr;
}

void TransformSequenceBuildingBlockWidget::comboBox_comboBox_transformFunctions_currentIndexChanged(
    int index)
{
    QTableWidget *table = ui->tableWidget_parameters;
    // Removing a row also disposes of its label item and its editor, so no editor of the
    // previously chosen function remains. Without a valid function the table stays empty.
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    TransformFunction *function = functionAt(index);
    if (!function)
        return;

    // The editors start empty; values typed earlier stay in the function until replaced.
    table->setRowCount(function->numberOfParameters());
    for (int i = 0; i < function->numberOfParameters(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(function->parameterDescription(i)));
        auto *lineEdit = new QLineEdit;
        // The line edit does not take ownership. The validator stays with the function and serves
        // again the next time that function is chosen.
        lineEdit->setValidator(function->parameterValidator(i));
        // textChanged also reports unfinished input that the validator lets through, such as a
        // lone "-", which later reads as 0. The function is the context object, so the connection
        // ends with it: d_transformFunctionList is destroyed before the base class destroys the
        // editors.
        connect(lineEdit, &QLineEdit::textChanged, function,
            [function, i](const QString &text) { function->parameterValueChanged(i, text); });
        table->setCellWidget(i, 1, lineEdit);
    }
    table->resizeColumnToContents(0);
    table->resizeColumnToContents(1);
}

void TransformSequenceBuildingBlockWidget::toolButton_add_clicked()
{
    TransformFunction *function = functionAt(ui->comboBox_transformFunctions->currentIndex());
    if (!function)
        return;
    QTableWidget *table = ui->tableWidget_transformFunctions;
    const int row = table->rowCount();
    // A new row has no items. Both cells must be filled, since the removal slot and the
    // description getter use item() without a null check.
    table->insertRow(row);
    table->setItem(row, 0,
        new QTableWidgetItem(
            row == 0 ? QStringLiteral("First apply") : QStringLiteral("Then apply")));
    // Text and callable are taken from the same function in one call, so they agree on the values.
    // If "#a" is 2 now and 3 is typed afterwards, this step still shows and applies 2.
    table->setItem(
        row, 1, new QTableWidgetItem(function->functionDescriptionWithParametersReplacement()));
    table->resizeColumnToContents(0);
    table->resizeColumnToContents(1);
    // Lands at index row, as the list was as long as the table before the insertion. Adding one
    // function twice gives two independent steps.
    d_transformSequence.append(function->func());
}

void TransformSequenceBuildingBlockWidget::toolButton_remove_clicked()
{
    QTableWidget *table = ui->tableWidget_transformFunctions;
    // Row numbers are copied out first, because removing rows changes the selection they come
    // from.
    QList<int> rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows(0))
        rows.append(index.row());
    // Highest first, so that the rows still to remove keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // With rows 0 and 2 of three selected, 2 goes first and then 0, which leaves the old row 1 and
    // its callable, both at position 0.
    for (int row : qAsConst(rows)) {
        table->removeRow(row);
        if (row < d_transformSequence.size())
            d_transformSequence.removeAt(row);
    }
    // The step that moved to the top may still read "Then apply".
    if (table->rowCount() > 0)
        table->item(0, 0)->setText(QStringLiteral("First apply"));
}

QList<TransformSequenceUtils::TransformCallable>
TransformSequenceBuildingBlockWidget::formatedTransformFunctionList() const
{
    // The returned list is a separate value: steps added or removed later do not change it.
    return d_transformSequence;
}

QStringList
TransformSequenceBuildingBlockWidget::functionDescriptionsWithParametersReplacement() const
{
    QStringList descriptions;
    const QTableWidget *table = ui->tableWidget_transformFunctions;
    // Walks the rows from top to bottom, so entry i describes callable i of
    // formatedTransformFunctionList(). An empty table gives an empty list.
    for (int row = 0; row < table->rowCount(); ++row)
        descriptions.append(table->item(row, 1)->data(Qt::DisplayRole).toString());
    return descriptions;
}
