/*
 * Lets the user choose how text lines are cut into tokens, and does the cutting. The combo index
 * doubles as the delimiter type: type 0 takes the edit's text literally, the others map to fixed
 * patterns that delimiter() returns and split() recognises again. delimiter() gives the text only;
 * the type and the case flag are read from the combo and the check box. The choice is restored
 * from QSettings on construction and written back on destruction, under a key made from the
 * dialog's identifier and the block's own.
 */
#include "selectdelimiterbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExp>
#include <QSettings>

class Ui_SelectDelimiterBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QComboBox *comboBox;
    QLabel *label_1;
    QLineEdit *lineEdit;
    QCheckBox *checkBox;

    void setupUi(QWidget *form)
    {
        using namespace BuildingBlockParts;
        form->setObjectName(QStringLiteral("SelectDelimiterBuildingBlockWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        label = createLabel(form, QStringLiteral("label"), QStringLiteral("Select delimiter"));
        gridLayout->addWidget(label, 0, 0, 1, 2);
        line = createLine(form);
        gridLayout->addWidget(line, 1, 0, 1, 3);
        comboBox = new QComboBox(form);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox->setFrame(true);
        // The order must match DelimiterType, since the index is used as the type: entry 2, Space,
        // is DelimiterType::Space = 2. The index is also what gets stored, so moving an entry
        // would change the meaning of saved choices.
        comboBox->addItems({ QStringLiteral("Custum"), QStringLiteral("Tab"),
            QStringLiteral("Space"), QStringLiteral("Line feed"), QStringLiteral("Carriage return"),
            QStringLiteral("Whitespace") });
        comboBox->setCurrentIndex(0);
        gridLayout->addWidget(comboBox, 2, 0, 1, 3);
        label_1 = createLabel(form, QStringLiteral("label_1"),
            QStringLiteral("Set custum delimiter"), greyStyleSheet());
        gridLayout->addWidget(label_1, 3, 0, 1, 1);
        lineEdit = new QLineEdit(form);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        gridLayout->addWidget(lineEdit, 3, 1, 1, 1);
        checkBox = new QCheckBox(form);
        checkBox->setObjectName(QStringLiteral("checkBox"));
        checkBox->setText(QStringLiteral("Case sensitive"));
        checkBox->setStyleSheet(greyStyleSheet());
        gridLayout->addWidget(checkBox, 3, 2, 1, 1);
    }
};

namespace {
const QString groupSuffix = QStringLiteral("/selectDelimiterBuildingBlockWidget");

QStringList splitOnCharacter(const QString &line, QChar separator, bool keepEmptyTokens)
{
    return line.split(
        separator, keepEmptyTokens ? Qt::KeepEmptyParts : Qt::SkipEmptyParts, Qt::CaseSensitive);
}

// The same tokens as a split on QRegExp("\\s+"), whose \s is QChar::isSpace.
QStringList splitOnWhiteSpaceRuns(const QString &line, bool keepEmptyTokens)
{
    // start marks the first character of the current token, i the character being read. For " a
    // b" with empty tokens kept, the space at 0 yields "", start becomes 1, the run at 2 and 3
    // yields "a", start becomes 4, and the rest yields "b". Without empty tokens the result is
    // "a", "b".
    QStringList tokens;
    const int length = line.size();
    const QChar *characters = line.constData();
    int start = 0;
    int i = 0;
    while (i < length) {
        if (!characters[i].isSpace()) {
            ++i;
            continue;
        }
        if (keepEmptyTokens || i > start)
            tokens.append(line.mid(start, i - start));
        while (i < length && characters[i].isSpace())
            ++i;
        start = i;
    }
    // start equals length when the line is empty or ends in white space. The last token is then
    // empty, so an empty line gives one token with keepEmptyTokens and none without.
    if (keepEmptyTokens || length > start)
        tokens.append(line.mid(start));
    return tokens;
}
} // namespace

// dialog must not be null: it becomes the parent and supplies the settings prefix. Two of these
// blocks in one dialog need different identifiers, or they read and overwrite the same stored
// values.
SelectDelimiterBuildingBlockWidget::SelectDelimiterBuildingBlockWidget(
    BaseDialog *dialog, const QString &identifier)
    : QWidget(dialog)
    , ui(new Ui_SelectDelimiterBuildingBlockWidget)
{
    ui->setupUi(this);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    if (settings.contains(QStringLiteral("comboBox/currentIndex")))
        ui->comboBox->setCurrentIndex(
            settings.value(QStringLiteral("comboBox/currentIndex")).toInt());
    if (settings.contains(QStringLiteral("lineEdit/text")))
        ui->lineEdit->setText(settings.value(QStringLiteral("lineEdit/text")).toString());
    if (settings.contains(QStringLiteral("checkBox/checked")))
        ui->checkBox->setChecked(settings.value(QStringLiteral("checkBox/checked")).toBool());
    settings.endGroup();

    // Connected after the restore, so the stored index does not run the slot; the enabled states
    // that the slot would set are set by hand below.
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SelectDelimiterBuildingBlockWidget::currentIndexOfComboboxChanged);
    connect(ui->lineEdit, &QLineEdit::textEdited, this,
        &SelectDelimiterBuildingBlockWidget::delimiterChanged);
    connect(ui->checkBox, &QCheckBox::toggled, this,
        &SelectDelimiterBuildingBlockWidget::delimiterChanged);

    const bool custom = ui->comboBox->currentIndex() == Custum;
    ui->lineEdit->setEnabled(custom);
    ui->checkBox->setEnabled(custom);
    emit delimiterChanged();
}

// The body runs before QWidget destroys the child controls, so their values can still be read. ui
// holds only pointers to those controls: deleting it destroys none of them, and it goes last
// because the reads pass through it.
SelectDelimiterBuildingBlockWidget::~SelectDelimiterBuildingBlockWidget()
{
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    settings.setValue(QStringLiteral("comboBox/currentIndex"), ui->comboBox->currentIndex());
    settings.setValue(QStringLiteral("lineEdit/text"), ui->lineEdit->text());
    settings.setValue(QStringLiteral("checkBox/checked"), ui->checkBox->isChecked());
    settings.endGroup();
    delete ui;
}

QString SelectDelimiterBuildingBlockWidget::delimiter()
{
    return delimiterOfType(ui->comboBox->currentIndex(), ui->lineEdit->text());
}

// The fixed types return regular expression source, not the character itself: Tab gives the two
// characters backslash and t. split() compares against exactly these texts, so a change here must
// be made there too. An index outside 0 to 5, such as -1 from a combo without a selection, gives a
// null string.
QString SelectDelimiterBuildingBlockWidget::delimiterOfType(
    int delimiterType, const QString &customText)
{
    switch (delimiterType) {
    case Custum:
        return customText;
    case Tab:
        return QStringLiteral("\\t");
    case Space:
        return QStringLiteral(" ");
    case LineFeed:
        return QStringLiteral("\\n");
    case CarriageReturn:
        return QStringLiteral("\\r");
    case Whitespace:
        return QStringLiteral("\\s+");
    default:
        return QString();
    }
}

QString SelectDelimiterBuildingBlockWidget::delimiterTypeToString(DelimiterType delimiterType)
{
    switch (delimiterType) {
    case Custum:
        return QStringLiteral("custum");
    case Tab:
        return QStringLiteral("tab");
    case Space:
        return QStringLiteral("space");
    case LineFeed:
        return QStringLiteral("line feed");
    case CarriageReturn:
        return QStringLiteral("carriage return");
    case Whitespace:
        return QStringLiteral("white space");
    default:
        return QString();
    }
}

QStringList SelectDelimiterBuildingBlockWidget::split(const QString &line, int delimiterType,
    const QString &delimiter, Qt::CaseSensitivity caseSensitivity, bool keepEmptyTokens)
{
    const Qt::SplitBehavior behavior = keepEmptyTokens ? Qt::KeepEmptyParts : Qt::SkipEmptyParts;
    // Type 0 must be handled before the texts are compared: a backslash and t typed by the user
    // are searched for as those two characters, not as a tab. caseSensitivity has an effect in
    // this branch only.
    if (delimiterType == Custum)
        return line.split(delimiter, behavior, caseSensitivity);

    // The fixed delimiters split without a regular expression; the tokens are the same.
    if (delimiter == QLatin1String("\\t"))
        return splitOnCharacter(line, QLatin1Char('\t'), keepEmptyTokens);
    if (delimiter == QLatin1String(" "))
        return splitOnCharacter(line, QLatin1Char(' '), keepEmptyTokens);
    if (delimiter == QLatin1String("\\n"))
        return splitOnCharacter(line, QLatin1Char('\n'), keepEmptyTokens);
    if (delimiter == QLatin1String("\\r"))
        return splitOnCharacter(line, QLatin1Char('\r'), keepEmptyTokens);
    if (delimiter == QLatin1String("\\s+"))
        return splitOnWhiteSpaceRuns(line, keepEmptyTokens);

    // Any other pattern: keep the last expression per thread, so a caller that splits many lines
    // with one delimiter builds it once.
    thread_local QRegExp cachedExpression;
    // The pattern alone serves as the cache key because the expression is built case-sensitive
    // each time. A thread that alternates between two patterns rebuilds it at each change.
    if (cachedExpression.pattern() != delimiter)
        cachedExpression = QRegExp(delimiter, Qt::CaseSensitive);
    return line.split(cachedExpression, behavior);
}

QComboBox *SelectDelimiterBuildingBlockWidget::pointerToInternalComboBox()
{
    return ui->comboBox;
}

QLineEdit *SelectDelimiterBuildingBlockWidget::pointerToInternalLineEdit()
{
    return ui->lineEdit;
}

QCheckBox *SelectDelimiterBuildingBlockWidget::pointerToInternalCheckBox()
{
    return ui->checkBox;
}

// Types other than Custum disable the edit and the check box but leave their contents, which are
// there again on return to Custum and are stored on destruction.
void SelectDelimiterBuildingBlockWidget::currentIndexOfComboboxChanged(int index)
{
    const bool custom = index == Custum;
    ui->lineEdit->setEnabled(custom);
    ui->checkBox->setEnabled(custom);
    emit delimiterChanged();
}
