/*
 * Lets the user pick, from the tokens of a header line, the column of row identifiers and the
 * first and second data columns. The three combos form a chain: each offers only columns to the
 * right of the one chosen before it, and a change in one refills those after it through
 * currentIndexChanged. headerLineChanged() starts the chain. The members hold absolute column
 * numbers, while the second and third combos count from their own first entry, so the accessors
 * and slots convert between the two.
 */
#include "selectheaderlabelsbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

class Ui_SelectHeaderLabelsBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QHBoxLayout *horizontalLayout;
    QLabel *label_1;
    QComboBox *comboBox_labelDefiningRowIdentifiers;
    QLabel *label_2;
    QComboBox *comboBox_labelDefiningFirstDataColumn;
    QLabel *label_3;
    QComboBox *comboBox_labelDefiningSecondDataColumn;

    static QComboBox *createComboBox(QWidget *form, const QString &name)
    {
        auto *comboBox = new QComboBox(form);
        comboBox->setObjectName(name);
        return comboBox;
    }

    void setupUi(QWidget *form)
    {
        using namespace BuildingBlockParts;
        form->setObjectName(QStringLiteral("SelectHeaderLabelsBuildingBlockWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        label = createLabel(form, QStringLiteral("label"), QStringLiteral("Select header labels"));
        gridLayout->addWidget(label, 0, 0);
        line = createLine(form);
        gridLayout->addWidget(line, 1, 0);

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(12);
        label_1 = createLabel(form, QStringLiteral("label_1"),
            QStringLiteral("Label defining row identifiers"), greyStyleSheet());
        horizontalLayout->addWidget(label_1);
        comboBox_labelDefiningRowIdentifiers
            = createComboBox(form, QStringLiteral("comboBox_labelDefiningRowIdentifiers"));
        horizontalLayout->addWidget(comboBox_labelDefiningRowIdentifiers);
        label_2 = createLabel(form, QStringLiteral("label_2"),
            QStringLiteral("Label defining first data column"), greyStyleSheet());
        horizontalLayout->addWidget(label_2);
        comboBox_labelDefiningFirstDataColumn
            = createComboBox(form, QStringLiteral("comboBox_labelDefiningFirstDataColumn"));
        horizontalLayout->addWidget(comboBox_labelDefiningFirstDataColumn);
        label_3 = createLabel(form, QStringLiteral("label_3"),
            QStringLiteral("Label defining second data column"), greyStyleSheet());
        horizontalLayout->addWidget(label_3);
        comboBox_labelDefiningSecondDataColumn
            = createComboBox(form, QStringLiteral("comboBox_labelDefiningSecondDataColumn"));
        horizontalLayout->addWidget(comboBox_labelDefiningSecondDataColumn);
        gridLayout->addLayout(horizontalLayout, 2, 0);
    }
};

SelectHeaderLabelsBuildingBlockWidget::SelectHeaderLabelsBuildingBlockWidget(
    BaseDialog *dialog, const QString &identifier)
    : QWidget(dialog)
    , ui(new Ui_SelectHeaderLabelsBuildingBlockWidget)
    , d_indexOfColumnDefiningRowIdentifiers(-1)
    , d_indexOfColumnDefiningFirstDataColumn(-1)
{
    ui->setupUi(this);
    // Built like every block's prefix, though this block keeps nothing in the settings.
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    // Only the first two combos need a slot, as nothing depends on the third; its column is worked
    // out when asked for.
    connect(ui->comboBox_labelDefiningRowIdentifiers,
        QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SelectHeaderLabelsBuildingBlockWidget::
            comboBoxLabelDefiningRowIdentifiersCurrentIndexChanged);
    connect(ui->comboBox_labelDefiningFirstDataColumn,
        QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SelectHeaderLabelsBuildingBlockWidget::
            comboBoxLabelDefiningFirstDataColumnCurrentIndexChanged);
}

SelectHeaderLabelsBuildingBlockWidget::~SelectHeaderLabelsBuildingBlockWidget()
{
    delete ui;
}

QPair<int, QString>
SelectHeaderLabelsBuildingBlockWidget::indexAndLabelForColumnDefiningRowIdentifiers()
{
    // An empty combo means the stored index is stale or was never set.
    if (ui->comboBox_labelDefiningRowIdentifiers->count() == 0)
        return qMakePair(-1, QString());
    // The first combo lists the whole header line, so its index is the column number itself.
    // Position, not text, identifies a column, so repeated labels stay distinct.
    return qMakePair(d_indexOfColumnDefiningRowIdentifiers,
        ui->comboBox_labelDefiningRowIdentifiers->currentText());
}

QPair<int, QString>
SelectHeaderLabelsBuildingBlockWidget::indexAndLabelForColumnDefiningFirstDataColumn()
{
    // Empty when the row identifiers take the last column, which leaves nothing to offer. The
    // member may then hold a number from an earlier choice, so it must not be returned.
    if (ui->comboBox_labelDefiningFirstDataColumn->count() == 0)
        return qMakePair(-1, QString());
    return qMakePair(d_indexOfColumnDefiningFirstDataColumn,
        ui->comboBox_labelDefiningFirstDataColumn->currentText());
}

QPair<int, QString>
SelectHeaderLabelsBuildingBlockWidget::indexAndLabelForColumnDefiningSecondDataColumn()
{
    // Entry 0 is blank and means no second column, so it gives -1 like an empty combo. Because of
    // that blank, entry 1 is the column right after the first data column: with the first data
    // column at 2, entry 1 is column 3.
    const int index = ui->comboBox_labelDefiningSecondDataColumn->currentIndex();
    if (ui->comboBox_labelDefiningSecondDataColumn->count() == 0 || index < 1)
        return qMakePair(-1, QString());
    return qMakePair(d_indexOfColumnDefiningFirstDataColumn + index,
        ui->comboBox_labelDefiningSecondDataColumn->currentText());
}

QComboBox *
SelectHeaderLabelsBuildingBlockWidget::pointerToInternalComboBoxLabelDefiningRowIdentifiers()
{
    return ui->comboBox_labelDefiningRowIdentifiers;
}

QComboBox *
SelectHeaderLabelsBuildingBlockWidget::pointerToInternalComboBoxLabelDefiningFirstDataColumn()
{
    return ui->comboBox_labelDefiningFirstDataColumn;
}

QComboBox *
SelectHeaderLabelsBuildingBlockWidget::pointerToInternalComboBoxLabelDefiningSecondDataColumn()
{
    return ui->comboBox_labelDefiningSecondDataColumn;
}

void SelectHeaderLabelsBuildingBlockWidget::comboBoxLabelDefiningRowIdentifiersCurrentIndexChanged(
    int index)
{
    // Clearing a filled combo emits currentIndexChanged(-1), which makes the next slot clear the
    // third combo as well, so no later choice outlives a change here.
    ui->comboBox_labelDefiningFirstDataColumn->clear();
    if (index == -1)
        return;
    // Must be set before the insertion: filling an empty combo selects its entry 0 and so runs the
    // next slot at once, and that slot reads this member. If index is the last column, mid() gives
    // an empty list and the combo stays empty.
    d_indexOfColumnDefiningRowIdentifiers = index;
    ui->comboBox_labelDefiningFirstDataColumn->insertItems(0, d_tokensOfHeaderLine.mid(index + 1));
}

void SelectHeaderLabelsBuildingBlockWidget::comboBoxLabelDefiningFirstDataColumnCurrentIndexChanged(
    int index)
{
    QComboBox *second = ui->comboBox_labelDefiningSecondDataColumn;
    second->clear();
    if (index == -1)
        return;
    // Turns the combo's entry into a column number. For the header ID, Gene, S1, S2, S3 with ID at
    // column 0, this combo starts at Gene, so choosing S1, entry 1, gives 0 + 1 + 1 = 2. The third
    // combo then offers a blank, S2 and S3.
    d_indexOfColumnDefiningFirstDataColumn = d_indexOfColumnDefiningRowIdentifiers + 1 + index;
    second->insertItem(0, QString());
    second->insertItems(1, d_tokensOfHeaderLine.mid(d_indexOfColumnDefiningFirstDataColumn + 1));
    // Preselects the column after the first data column, S2 in that example. With no column left,
    // only the blank exists and it stays selected.
    if (second->count() >= 2)
        second->setCurrentIndex(1);
}

void SelectHeaderLabelsBuildingBlockWidget::headerLineChanged(QStringList tokensOfHeaderLine)
{
    // The tokens must be replaced before the combo is refilled, because the slots that the
    // insertion triggers cut their lists from this member.
    d_tokensOfHeaderLine = tokensOfHeaderLine;
    // The combo must be emptied first: only then does the insertion select entry 0 and refill the
    // other two. An empty token list leaves all three combos empty, and the accessors return -1.
    ui->comboBox_labelDefiningRowIdentifiers->clear();
    ui->comboBox_labelDefiningRowIdentifiers->insertItems(0, d_tokensOfHeaderLine);
}
