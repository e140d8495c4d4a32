/*
 * Lets the user build a table of text filters and turns it into the list the worker applies. The
 * plus button appends a row of cell widgets, and setOrientation fills the "Apply on" boxes from
 * the annotation labels of the current orientation. getFilters reads the widgets back row by row
 * and also notes the mode and syntax as defaults for new rows. Those defaults are loaded from
 * QSettings in the constructor and written back in the destructor, so they last between uses while
 * the rows do not.
 */
#include "selectregularexpressionfiltersbuildingblockwidget.h"

#include "annotations.h"
#include "basedataset.h"
#include "basedialog.h"
#include "buildingblockparts.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSettings>
#include <QSpacerItem>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// The order must match the header labels and the column count of 5 in setupUi, since cells are
// found by these numbers alone.
enum Column { ModeColumn = 0, PatternColumn, SyntaxColumn, CaseColumn, ApplyOnColumn };

// Appended to the dialog's and the block's identifiers, so blocks with different identifiers keep
// separate defaults.
const QString settingsGroup = QStringLiteral("/selectRegularExpressionFiltersBuildingBlockWidget");
const QString modeKey = QStringLiteral("defaultIndexForComboBox_mode");
const QString syntaxKey = QStringLiteral("defaultIndexForComboBox_syntax");
const QString caseKey = QStringLiteral("defaultStatusForCheckBox_caseSensitivity");

} // namespace

// Holds plain pointers to the child widgets; the form owns the widgets through Qt's parent
// relation, so deleting this object does not delete them.
class Ui_SelectRegularExpressionFiltersBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QTableWidget *tableWidget;
    QToolButton *toolButton_add;
    QToolButton *toolButton_remove;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("SelectRegularExpressionFiltersBuildingBlockWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        form->resize(524, 249);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        label->setScaledContents(false);
        gridLayout->addWidget(label, 0, 0, 1, 3);
        line = BuildingBlockParts::createLine(form);
        gridLayout->addWidget(line, 1, 0, 1, 3);

        tableWidget = new QTableWidget(form);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        tableWidget->setColumnCount(5);
        tableWidget->setHorizontalHeaderLabels(
            { QStringLiteral("Mode"), QStringLiteral("Pattern"), QStringLiteral("Syntax"),
                QStringLiteral("Case sensitivity"), QStringLiteral("Apply on") });
        // The last column, "Apply on", takes up the spare width, which is why
        // toolButton_add_clicked does not size it to its contents.
        tableWidget->horizontalHeader()->setStretchLastSection(true);
        tableWidget->verticalHeader()->setDefaultSectionSize(25);
        gridLayout->addWidget(tableWidget, 2, 0, 1, 3);

        // The expanding spacer pushes the two buttons to the right edge under the table.
        gridLayout->addItem(
            new QSpacerItem(477, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
        toolButton_add = new QToolButton(form);
        toolButton_add->setObjectName(QStringLiteral("toolButton_add"));
        toolButton_add->setText(QStringLiteral("+"));
        gridLayout->addWidget(toolButton_add, 3, 1);
        toolButton_remove = new QToolButton(form);
        toolButton_remove->setObjectName(QStringLiteral("toolButton_remove"));
        toolButton_remove->setText(QStringLiteral("-"));
        gridLayout->addWidget(toolButton_remove, 3, 2);
    }
};

SelectRegularExpressionFiltersBuildingBlockWidget::
    SelectRegularExpressionFiltersBuildingBlockWidget(BaseDialog *dialog, const QString &identifier,
        const QString &label, QSharedPointer<BaseDataset> dataset)
    : QWidget(dialog)
    , ui(new Ui_SelectRegularExpressionFiltersBuildingBlockWidget)
    , d_baseDataset(std::move(dataset))
{
    ui->setupUi(this);
    ui->label->setText(label);
    // Must be set before the settings are read, and must stay unchanged afterwards, because the
    // destructor writes to the same group.
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + settingsGroup);
    // Without a stored value the member keeps its initial value from the class definition; the
    // same holds for the two keys below.
    if (settings.contains(modeKey))
        d_defaultIndexForComboBox_mode = settings.value(modeKey).toInt();
    if (settings.contains(syntaxKey))
        d_defaultIndexForComboBox_syntax = settings.value(syntaxKey).toInt();
    if (settings.contains(caseKey))
        d_defaultStatusForCheckBox_caseSensitivity = settings.value(caseKey).toBool();
    settings.endGroup();

    connect(ui->toolButton_add, &QToolButton::clicked, this,
        &SelectRegularExpressionFiltersBuildingBlockWidget::toolButton_add_clicked);
    connect(ui->toolButton_remove, &QToolButton::clicked, this,
        &SelectRegularExpressionFiltersBuildingBlockWidget::toolButton_remove_clicked);
}

SelectRegularExpressionFiltersBuildingBlockWidget::
    ~SelectRegularExpressionFiltersBuildingBlockWidget()
{
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + settingsGroup);
    settings.setValue(modeKey, d_defaultIndexForComboBox_mode);
    settings.setValue(syntaxKey, d_defaultIndexForComboBox_syntax);
    settings.setValue(caseKey, d_defaultStatusForCheckBox_caseSensitivity);
    settings.endGroup();
    // Frees only the struct of pointers; the widgets go later, when the QWidget base deletes its
    // children.
    delete ui;
}

QTableWidget *SelectRegularExpressionFiltersBuildingBlockWidget::pointerToInternalTableWidget()
{
    return ui->tableWidget;
}

void SelectRegularExpressionFiltersBuildingBlockWidget::setOrientation(
    BaseMatrix::Orientation orientation)
{
    // Remembered so that a row added later is filled for the same orientation.
    d_orientation = orientation;
    const bool isRow = orientation == BaseMatrix::row;
    // Without a dataset the label list is empty, and each box then offers the identifiers only.
    const QStringList labels
        = d_baseDataset ? d_baseDataset->annotations(orientation).labels() : QStringList();
    QTableWidget *table = ui->tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        auto *applyOn = qobject_cast<QComboBox *>(table->cellWidget(row, ApplyOnColumn));
        if (!applyOn)
            continue;
        // Row and column labels differ, so the old entries are dropped and the choice goes back to
        // entry 0, the identifiers.
        applyOn->clear();
        applyOn->addItem(isRow ? QStringLiteral("Row identifiers in dataset")
                               : QStringLiteral("Column identifiers in dataset"));
        // Colours the identifiers entry to set it apart from the annotation entries below it.
        applyOn->setItemData(0, QBrush(QColor(244, 116, 66)), Qt::ForegroundRole);
        const QString prefix = isRow ? QStringLiteral("Values for row annotation label: ")
                                     : QStringLiteral("Values for column annotation label: ");
        // The bare label travels as item data: the entry "Values for row annotation label: group"
        // carries "group", so getFilters need not strip the prefix.
        for (const QString &label : labels)
            applyOn->addItem(prefix + label, label);
        applyOn->setCurrentIndex(0);
    }
}

void SelectRegularExpressionFiltersBuildingBlockWidget::toolButton_add_clicked()
{
    QTableWidget *table = ui->tableWidget;
    const int row = table->rowCount();
    // Inserting at the current row count appends: with 2 rows present, the new one gets number 2.
    table->insertRow(row);

    auto *mode = new QComboBox;
    // The item data, not the position, becomes the filter's mode; the worker treats 1 as required.
    mode->addItem(QStringLiteral("Optional"), 0);
    mode->addItem(QStringLiteral("Required"), 1);
    mode->setCurrentIndex(d_defaultIndexForComboBox_mode);
    // The table takes ownership of each cell widget, so these are created without a parent and
    // removeRow disposes of them.
    table->setCellWidget(row, ModeColumn, mode);

    table->setCellWidget(row, PatternColumn, new QLineEdit);

    auto *syntax = new QComboBox;
    // The QRegExp syntax is stored as an int in the item data, and getFilters casts it back.
    syntax->addItem(QStringLiteral("Regular expression"), int(QRegExp::RegExp2));
    syntax->addItem(QStringLiteral("Wildcard"), int(QRegExp::Wildcard));
    syntax->addItem(QStringLiteral("Fixed string"), int(QRegExp::FixedString));
    syntax->setCurrentIndex(d_defaultIndexForComboBox_syntax);
    table->setCellWidget(row, SyntaxColumn, syntax);

    table->setCellWidget(row, CaseColumn, new QCheckBox(QStringLiteral("Case sensitive")));
    table->setCellWidget(row, ApplyOnColumn, new QComboBox);

    for (int column = ModeColumn; column <= CaseColumn; ++column)
        table->resizeColumnToContents(column);
    // The new "Apply on" box is still empty here, and this call gives it its entries.
    setOrientation(d_orientation);
}

void SelectRegularExpressionFiltersBuildingBlockWidget::toolButton_remove_clicked()
{
    QTableWidget *table = ui->tableWidget;
    QList<int> rows;
    // selectedRows reports only rows selected across all columns. Their numbers are copied before
    // any removal, because removing a row changes the selection.
    for (const QModelIndex &index : table->selectionModel()->selectedRows(0))
        rows.append(index.row());
    // Highest first, so that the rows still to remove keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows))
        table->removeRow(row);
}

// Returns the filters from top to bottom, the order in which the worker logs and tests them; an
// empty table gives an empty list.
QList<SelectWithRegularExpressionWorkerClass::Filter>
SelectRegularExpressionFiltersBuildingBlockWidget::getFilters()
{
    QList<SelectWithRegularExpressionWorkerClass::Filter> filters;
    QTableWidget *table = ui->tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        auto *mode = qobject_cast<QComboBox *>(table->cellWidget(row, ModeColumn));
        auto *pattern = qobject_cast<QLineEdit *>(table->cellWidget(row, PatternColumn));
        auto *syntax = qobject_cast<QComboBox *>(table->cellWidget(row, SyntaxColumn));
        auto *caseSensitive = qobject_cast<QCheckBox *>(table->cellWidget(row, CaseColumn));
        auto *applyOn = qobject_cast<QComboBox *>(table->cellWidget(row, ApplyOnColumn));
        // A row lacking one of its five widgets is left out, since its filter could not be read in
        // full.
        if (!mode || !pattern || !syntax || !caseSensitive || !applyOn)
            continue;

        SelectWithRegularExpressionWorkerClass::Filter filter;
        filter.mode = mode->currentData().toInt();
        filter.regExp = QRegExp(pattern->text(),
            caseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive,
            QRegExp::PatternSyntax(syntax->currentData().toInt()));
        // Entry 0 leaves annotationLabel empty, which the worker takes to mean the identifier
        // itself.
        if (applyOn->currentIndex() > 0)
            filter.annotationLabel = applyOn->currentData().toString();
        filters.append(filter);

        // Overwritten for each row, so the last one read wins: modes Required then Optional leave
        // Optional as the default.
        d_defaultIndexForComboBox_mode = mode->currentIndex();
        d_defaultIndexForComboBox_syntax = syntax->currentIndex();
    }
    return filters;
}
