/*
 * Drives the choice of file, header line, data lines, delimiter and columns for an import. A new
 * path makes pathChanged() read the file's first and last lines and fill the header line combo.
 * From there selections cascade through Qt signals: the header line fills the first data line
 * combo, which fills the last data line combo, and each step turns a combo index into a file line
 * number counted from 1. The slots run synchronously while combos are cleared and filled, so
 * members they read must be set beforehand. commonParameters() gathers the outcome.
 */
#include "baseimportdialog.h"

#include "comboboxbuildingblockwidget.h"
#include "importlinereader.h"
#include "selectdelimiterbuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"
#include "selectheaderlabelsbuildingblockwidget.h"
#include "selectnumberoflinestoreadfromheadandtailoffilebuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

// Creates no blocks: the pointers stay null until initializeWidgets() has run, so
// commonParameters() must not be called before that. A line number of -1 stands for no selection.
BaseImportDialog::BaseImportDialog(
    QWidget *parent, const QString &title, const QString &identifierForSettings, Form form)
    : BaseDialog(parent, title, identifierForSettings)
    , d_form(form)
    , d_dataTypeBlock(nullptr)
    , d_fileBlock(nullptr)
    , d_natureBlock(nullptr)
    , d_headerLineBlock(nullptr)
    , d_firstDataLineBlock(nullptr)
    , d_lastDataLineBlock(nullptr)
    , d_delimiterBlock(nullptr)
    , d_headerLabelsBlock(nullptr)
    , d_linesBlock(nullptr)
    , d_lineNumberOfFirstTailLine(1)
    , d_lineNumberOfHeader(-1)
    , d_lineNumberOfFirstDataLine(-1)
    , d_lineNumberOfLastDataLine(-1)
{
}

BaseImportDialog::~BaseImportDialog() = default;

// Meant to run once per dialog, as a second call would add a second set of blocks. The data type
// and nature blocks exist only for DataMatrix.
void BaseImportDialog::initializeWidgets()
{
    const bool dataMatrix = d_form == DataMatrix;
    // Counting rows keeps the grid free of gaps: DataMatrix fills rows 0 to 8, other forms 0 to 6.
    int row = 0;
    if (dataMatrix) {
        const QStringList dataTypes { QStringLiteral("short"), QStringLiteral("unsigned short"),
            QStringLiteral("int"), QStringLiteral("unsigned int"), QStringLiteral("long long"),
            QStringLiteral("unsigned long long"), QStringLiteral("float"), QStringLiteral("double"),
            QStringLiteral("unsigned char"), QStringLiteral("string"), QStringLiteral("bool") };
        // Until a type is remembered: decimals read at an integer type would become zeros.
        d_dataTypeBlock = new ComboBoxBuildingBlockWidget(this,
            QStringLiteral("comboBoxBuildingBlockWidget_datasetDataType"),
            QStringLiteral("Dataset data type"), dataTypes, QList<QVariant>(),
            dataTypes.indexOf(QStringLiteral("double")));
        d_gridLayout->addWidget(d_dataTypeBlock, row++, 0);
    }
    d_fileBlock
        = new SelectFileBuildingBlockWidget(this, QStringLiteral("selectFileBuildingBlockWidget"),
            QStringLiteral("Select file"), QFileDialog::AcceptOpen, false);
    d_gridLayout->addWidget(d_fileBlock, row++, 0);
    if (dataMatrix) {
        d_natureBlock = new ComboBoxBuildingBlockWidget(this,
            QStringLiteral("comboBoxBuildingBlockWidget_natureOfFirstLabelInHeader"),
            QStringLiteral("Select if first label in header defines column containing row "
                           "identifiers or first column containing data"),
            QStringList { QStringLiteral("Label defines column containing row identifiers"),
                QStringLiteral("Label defines first column containing data") },
            QList<QVariant>());
        d_gridLayout->addWidget(d_natureBlock, row++, 0);
    }
    d_linesBlock = new SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget(
        this, QStringLiteral("selectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget"));
    d_gridLayout->addWidget(d_linesBlock, row++, 0);
    d_headerLineBlock = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_headerLine"),
        dataMatrix ? QStringLiteral("Select header line")
                   : QStringLiteral("Select header line that contains column labels"),
        QStringList(), QList<QVariant>());
    d_gridLayout->addWidget(d_headerLineBlock, row++, 0);
    d_firstDataLineBlock = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_firstDataLine"),
        dataMatrix ? QStringLiteral("Select first data line") : QStringLiteral("Select first data"),
        QStringList(), QList<QVariant>());
    d_gridLayout->addWidget(d_firstDataLineBlock, row++, 0);
    d_lastDataLineBlock = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_lastDataLine"),
        dataMatrix ? QStringLiteral("Select last data line") : QStringLiteral("Select last data"),
        QStringList(), QList<QVariant>());
    d_gridLayout->addWidget(d_lastDataLineBlock, row++, 0);
    d_delimiterBlock = new SelectDelimiterBuildingBlockWidget(
        this, QStringLiteral("selectDelimiterBuildingBlockWidget"));
    d_gridLayout->addWidget(d_delimiterBlock, row++, 0);
    d_headerLabelsBlock = new SelectHeaderLabelsBuildingBlockWidget(
        this, QStringLiteral("selectHeaderLabelsBuildingBlockWidget"));
    d_gridLayout->addWidget(d_headerLabelsBlock, row++, 0);

    // Connected only after all blocks exist, because the slots reach across blocks;
    // headerLineChanged(), for one, uses the first data line and header labels blocks.
    connect(d_fileBlock, &SelectFileBuildingBlockWidget::pathChanged, this,
        &BaseImportDialog::pathChanged);
    // Clearing this one combo is enough: its index becomes -1, and headerLineChanged() and
    // firstDataLineChanged() then empty the combos that depend on it.
    connect(d_fileBlock, &SelectFileBuildingBlockWidget::invalidPath,
        d_headerLineBlock->pointerToInternalComboBox(), &QComboBox::clear);
    connect(d_headerLineBlock->pointerToInternalComboBox(),
        QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &BaseImportDialog::headerLineChanged);
    connect(d_firstDataLineBlock->pointerToInternalComboBox(),
        QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &BaseImportDialog::firstDataLineChanged);
    connect(d_lastDataLineBlock->pointerToInternalComboBox(),
        QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &BaseImportDialog::lastDataLineChanged);
    // A new delimiter changes only how the header is split, so the selected lines stay as they
    // are.
    connect(d_delimiterBlock, &SelectDelimiterBuildingBlockWidget::delimiterChanged, this,
        &BaseImportDialog::updateHeaderLabelsWidget);
    if (dataMatrix)
        connect(d_natureBlock->pointerToInternalComboBox(),
            QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BaseImportDialog::natureOfFirstLabelInHeaderChanged);
}

// Shortens a line for the combos. Up to 150 characters it is kept whole; from 151 on, the first
// and last 75 remain around a marker. Since simplified() also collapses tabs and runs of spaces,
// the result is unfit for splitting into tokens, which is why the raw lines are kept as well.
QString BaseImportDialog::displayForm(const QString &line)
{
    if (line.size() < 151)
        return line.simplified();
    return line.left(75).simplified() + QStringLiteral(" ...]----[... ")
        + line.right(75).simplified();
}

// Reads the file once from start to end, then seeks back for the tail. In a short file the same
// lines appear in both head and tail lists.
void BaseImportDialog::pathChanged(QString path)
{
    d_headLines.clear();
    d_headLinesShown.clear();
    d_tailLines.clear();
    d_tailLinesShown.clear();
    d_lineNumberOfFirstTailLine = 1;
    // Empties the dependent combos too, so a path that is empty or can't be opened leaves no
    // choices from the previous file.
    d_headerLineBlock->pointerToInternalComboBox()->clear();

    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    // Read at this moment only: no spin box signal is connected here, so new counts take effect
    // with the next path.
    const int h = d_linesBlock->pointerToInternalSpinBoxNumberOfLinesFromHeadOfFile()->value();
    const int t = d_linesBlock->pointerToInternalSpinBoxNumberOfLinesFromTailOfFile()->value();

    // Only the last t line starts are kept (a ring), so that a long file costs little memory.
    QVector<qint64> lineStarts(qMax(t, 1));
    qint64 numberOfLines = 0;
    ImportLineReader reader(&file);
    while (!reader.atEnd()) {
        // The position must be taken before the line is consumed. With t = 100, line index 250
        // overwrites slot 50, which held index 150.
        lineStarts[int(numberOfLines % lineStarts.size())] = file.pos();
        ++numberOfLines;
        // Beyond h lines the text is dropped, but the lines still have to be counted to number the
        // tail.
        if (d_headLines.size() < h) {
            const QString line = reader.readLine();
            d_headLines.append(line);
            d_headLinesShown.append(displayForm(line));
        } else {
            reader.skipLine();
        }
    }

    if (numberOfLines > t)
        d_lineNumberOfFirstTailLine = int(numberOfLines - t + 1);
    if (numberOfLines > 0) {
        const qint64 firstTailIndex = d_lineNumberOfFirstTailLine - 1;
        if (file.seek(lineStarts[int(firstTailIndex % lineStarts.size())])) {
            reader.setDevice(&file);
            while (!reader.atEnd()) {
                const QString line = reader.readLine();
                d_tailLines.append(line);
                d_tailLinesShown.append(displayForm(line));
            }
        }
    }
    file.close();

    // Filling the empty combo selects entry 0 and so fires headerLineChanged(0) at once. Both the
    // head and tail lists must be complete by now, since the cascade goes on to read d_tailLines.
    d_headerLineBlock->pointerToInternalComboBox()->addItems(d_headLinesShown);
}

void BaseImportDialog::headerLineChanged(int index)
{
    QComboBox *firstDataLineComboBox = d_firstDataLineBlock->pointerToInternalComboBox();
    if (index == -1) {
        d_lineNumberOfHeader = -1;
        firstDataLineComboBox->clear();
        d_headerLabelsBlock->headerLineChanged(QStringList());
        return;
    }
    d_lineNumberOfHeader = index + 1;
    // Clearing first drops the index to -1, so that selecting entry 0 again counts as a change and
    // the signal fires.
    firstDataLineComboBox->clear();
    // Only lines below the header are offered, and only as far as the head lines reach. A header
    // on the last head line leaves this combo empty.
    firstDataLineComboBox->addItems(d_headLinesShown.mid(index + 1));
    updateHeaderLabelsWidget();
}

// Offers tail lines as candidates for the last data line. Its three cases must match those in
// lastDataLineChanged(), which turns the index back into a line number.
void BaseImportDialog::firstDataLineChanged(int index)
{
    QComboBox *lastDataLineComboBox = d_lastDataLineBlock->pointerToInternalComboBox();
    if (index == -1) {
        lastDataLineComboBox->clear();
        d_lineNumberOfFirstDataLine = -1;
        return;
    }
    const int e = d_lineNumberOfHeader + index + 1;
    const int f = d_lineNumberOfFirstTailLine;
    const int numberOfTailLines = d_tailLines.size();
    d_lineNumberOfFirstDataLine = e;
    lastDataLineComboBox->clear();
    if (e - f + 1 == numberOfTailLines)
        lastDataLineComboBox->addItem(d_tailLinesShown.value(e - f));
    else if (e <= f)
        lastDataLineComboBox->addItems(d_tailLinesShown);
    else
        lastDataLineComboBox->addItems(d_tailLinesShown.mid(e - f + 1));
    // Preselects the end of the file, the last entry in each of the three cases.
    lastDataLineComboBox->setCurrentIndex(lastDataLineComboBox->count() - 1);
}

void BaseImportDialog::lastDataLineChanged(int index)
{
    if (index == -1)
        return;
    const int e = d_lineNumberOfFirstDataLine;
    const int f = d_lineNumberOfFirstTailLine;
    if (e - f + 1 == d_tailLines.size())
        d_lineNumberOfLastDataLine = e;
    else if (e <= f)
        d_lineNumberOfLastDataLine = f + index;
    else
        d_lineNumberOfLastDataLine = e + 1 + index;
}

// Splits the selected header line afresh and hands its tokens to the header labels block. Runs on
// a change of header line, delimiter or, for DataMatrix, nature of the first label.
void BaseImportDialog::updateHeaderLabelsWidget()
{
    if (d_headLines.isEmpty())
        return;
    const int index = d_headerLineBlock->pointerToInternalComboBox()->currentIndex();
    if (index < 0 || index >= d_headLines.size()) {
        d_headerLabelsBlock->headerLineChanged(QStringList());
        return;
    }
    QStringList tokens;
    // Index 1 says the first label names the first data column, so the row identifiers have no
    // label. The filler takes their place: "s1,s2" split at commas gives [DUMMY], s1, s2, and s1
    // moves from position 0 to 1. The form is tested first because d_natureBlock is null for other
    // forms.
    if (d_form == DataMatrix && d_natureBlock->pointerToInternalComboBox()->currentIndex() == 1)
        tokens.append(QStringLiteral("[DUMMY]"));
    const int delimiterType = d_delimiterBlock->pointerToInternalComboBox()->currentIndex();
    const Qt::CaseSensitivity caseSensitivity
        = d_delimiterBlock->pointerToInternalCheckBox()->isChecked() ? Qt::CaseSensitive
                                                                     : Qt::CaseInsensitive;
    // Uses the raw line, not the shortened one shown in the combo, which may lack tabs and its
    // middle part.
    tokens.append(ImportLineReader::splitLine(
        d_headLines.at(index), delimiterType, d_delimiterBlock->delimiter(), caseSensitivity));
    d_headerLabelsBlock->headerLineChanged(tokens);
}

void BaseImportDialog::natureOfFirstLabelInHeaderChanged(int index)
{
    Q_UNUSED(index)
    updateHeaderLabelsWidget();
}

// Takes a snapshot of the current choices without validating them; callers must check for an empty
// path and for -1 line numbers themselves.
BaseImportDialog::CommonParameters BaseImportDialog::commonParameters()
{
    CommonParameters common;
    common.pathToFile = d_fileBlock->pointerToInternalLineEdit()->text();
    common.lineNumberOfHeader = d_lineNumberOfHeader;
    common.lineNumberOfFirstDataLine = d_lineNumberOfFirstDataLine;
    common.lineNumberOfLastDataLine = d_lineNumberOfLastDataLine;
    common.delimiterType = d_delimiterBlock->pointerToInternalComboBox()->currentIndex();
    common.delimiter = d_delimiterBlock->delimiter();
    common.caseSensitivity = d_delimiterBlock->pointerToInternalCheckBox()->isChecked()
        ? Qt::CaseSensitive
        : Qt::CaseInsensitive;
    common.rowIdentifiers = d_headerLabelsBlock->indexAndLabelForColumnDefiningRowIdentifiers();
    common.firstDataColumn = d_headerLabelsBlock->indexAndLabelForColumnDefiningFirstDataColumn();
    common.secondDataColumn = d_headerLabelsBlock->indexAndLabelForColumnDefiningSecondDataColumn();
    return common;
}

// Null unless the form is DataMatrix.
ComboBoxBuildingBlockWidget *BaseImportDialog::dataTypeBlock() const
{
    return d_dataTypeBlock;
}

SelectFileBuildingBlockWidget *BaseImportDialog::fileBlock() const
{
    return d_fileBlock;
}

// Null unless the form is DataMatrix.
ComboBoxBuildingBlockWidget *BaseImportDialog::natureBlock() const
{
    return d_natureBlock;
}

ComboBoxBuildingBlockWidget *BaseImportDialog::headerLineBlock() const
{
    return d_headerLineBlock;
}

ComboBoxBuildingBlockWidget *BaseImportDialog::firstDataLineBlock() const
{
    return d_firstDataLineBlock;
}

ComboBoxBuildingBlockWidget *BaseImportDialog::lastDataLineBlock() const
{
    return d_lastDataLineBlock;
}

SelectDelimiterBuildingBlockWidget *BaseImportDialog::delimiterBlock() const
{
    return d_delimiterBlock;
}

SelectHeaderLabelsBuildingBlockWidget *BaseImportDialog::headerLabelsBlock() const
{
    return d_headerLabelsBlock;
}

SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *
BaseImportDialog::linesBlock() const
{
    return d_linesBlock;
}

// Unshortened lines, where entry i is file line i + 1. The reference is to the member itself, so
// its content changes with the next path.
const QStringList &BaseImportDialog::headLines() const
{
    return d_headLines;
}

// Entry i is file line lineNumberOfFirstTailLine() + i.
const QStringList &BaseImportDialog::tailLines() const
{
    return d_tailLines;
}

// Is 1 both when the tail covers the whole file and when nothing was read.
int BaseImportDialog::lineNumberOfFirstTailLine() const
{
    return d_lineNumberOfFirstTailLine;
}
