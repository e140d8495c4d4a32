/*
 * Shows one chart's properties as a two-column tree and keeps the window's geometry in QSettings
 * from one use to the next. The constructor has the widgets built first, then hangs the chart's
 * root item in the tree, restores the stored geometry and connects the two buttons to the tree.
 * The destructor stores the geometry under the same group and key.
 */
#include "editplotappearancedialog.h"

#include "setchartparameterstreewidgetitem.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QSettings>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QtCharts/QChart>

// Holds plain pointers only: the widgets and the layout are children of the dialog, and the spacer
// belongs to the layout, so Qt deletes them with the dialog.
class Ui_EditPlotAppearanceDialog
{
public:
    QGridLayout *gridLayout;
    QTreeWidget *treeWidget;
    QToolButton *toolButton_expandAll;
    QToolButton *toolButton_collapsAll;
    QSpacerItem *horizontalSpacer;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("EditPlotAppearanceDialog"));
        dialog->resize(931, 507);
        gridLayout = new QGridLayout(dialog);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);

        treeWidget = new QTreeWidget(dialog);
        treeWidget->setObjectName(QStringLiteral("treeWidget"));
        treeWidget->setAlternatingRowColors(true);
        treeWidget->setSelectionMode(QAbstractItemView::NoSelection);
        treeWidget->setColumnCount(2);
        treeWidget->header()->setDefaultSectionSize(450);
        // The tree spans all three columns; the row below holds the two buttons in columns 0 and 1
        // and the spacer in column 2.
        gridLayout->addWidget(treeWidget, 0, 0, 1, 3);

        toolButton_expandAll = new QToolButton(dialog);
        toolButton_expandAll->setObjectName(QStringLiteral("toolButton_expandAll"));
        gridLayout->addWidget(toolButton_expandAll, 1, 0, 1, 1);

        toolButton_collapsAll = new QToolButton(dialog);
        toolButton_collapsAll->setObjectName(QStringLiteral("toolButton_collapsAll"));
        gridLayout->addWidget(toolButton_collapsAll, 1, 1, 1, 1);

        // Takes the spare width of the row, which keeps both buttons at the left.
        horizontalSpacer = new QSpacerItem(775, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer, 1, 2, 1, 1);

        // Comes last because it writes to the header and buttons created above.
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        treeWidget->setHeaderLabels({ QStringLiteral("Property"), QStringLiteral("Value") });
        toolButton_expandAll->setText(QStringLiteral("Expand all"));
        toolButton_collapsAll->setText(QStringLiteral("Colapse all"));
    }
};

namespace {
const QString group = QStringLiteral("editPlotAppearanceDialog");
const QString geometryKey = QStringLiteral("geometry");
} // namespace

EditPlotAppearanceDialog::EditPlotAppearanceDialog(QWidget *parent, QtCharts::QChart *chart)
    : QDialog(parent)
    , ui(new Ui_EditPlotAppearanceDialog)
{
    ui->setupUi(this);
    // Must follow setupUi, which sets a placeholder title.
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - Edit plot appearance"));
    new SetChartParametersTreeWidgetItem(ui->treeWidget, chart ? chart->title() : QString(), chart);

    QSettings settings;
    settings.beginGroup(group);
    // With nothing stored yet, the 931 x 507 from setupUi stays.
    if (settings.contains(geometryKey))
        restoreGeometry(settings.value(geometryKey).toByteArray());
    settings.endGroup();

    // Series, sets and slices that Expand all opens are built as they come into view.
    connect(ui->toolButton_expandAll, &QToolButton::clicked, ui->treeWidget,
        &QTreeWidget::expandAll);
    connect(ui->toolButton_collapsAll, &QToolButton::clicked, ui->treeWidget,
        &QTreeWidget::collapseAll);
}

EditPlotAppearanceDialog::~EditPlotAppearanceDialog()
{
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(geometryKey, saveGeometry());
    settings.endGroup();
    // Frees only the holder of the pointers; the widgets go afterwards, in the base class
    // destructor.
    delete ui;
}
