/*
 * Shows a running process as a title, an elapsed time, a Stop button and a set of rows, each with
 * a label, a bar and an ETA. The constructor creates the rows hidden and keeps their data in
 * parallel lists addressed by row index. startProcess starts a one-second timer, startProgress
 * sets up and shows a row, and updateProgress just stores the latest value. refresh, run by the
 * timer, turns the stored values into bar positions and ETAs, so frequent updates do not repaint
 * anything. stopProcess hides the rows and stops the timer. Column widths and the thread count are
 * kept in QSettings between sessions.
 */
#include "progresswidget.h"

#include "poolthreads.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QThread>
#include <QThreadPool>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Builds the fixed widgets of the panel; the progress rows are added by ProgressWidget's
// constructor. The widgets belong to the panel through Qt's parent chain, so deleting this object
// does not delete them.
class Ui_ProgressWidget
{
public:
    QGridLayout *gridLayout;
    QLineEdit *lineEdit_time;
    QSpinBox *spinBox_maxThreadCount;
    QLineEdit *lineEdit_title;
    QPushButton *pushButton;
    // Two nested splitters make three columns: splitter_left parts labels from bars, and
    // splitter_right parts that pair from the ETA column.
    QSplitter *splitter_right;
    QSplitter *splitter_left;
    QWidget *layoutWidget_1;
    QVBoxLayout *verticalLayout_1;
    QWidget *layoutWidget_2;
    QVBoxLayout *verticalLayout_2;
    QWidget *layoutWidget;
    QVBoxLayout *verticalLayout_3;
    QSpacerItem *verticalSpacer;

    void setupUi(QWidget *progressWidget)
    {
        progressWidget->setObjectName(QStringLiteral("ProgressWidget"));
        progressWidget->resize(912, 228);
        progressWidget->setWindowTitle(QStringLiteral("Form"));

        gridLayout = new QGridLayout(progressWidget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(2, 0, 2, 0);

        lineEdit_time = new QLineEdit(progressWidget);
        lineEdit_time->setObjectName(QStringLiteral("lineEdit_time"));
        lineEdit_time->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);\n"));
        lineEdit_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lineEdit_time->setReadOnly(true);
        lineEdit_time->setClearButtonEnabled(false);
        gridLayout->addWidget(lineEdit_time, 0, 0);

        spinBox_maxThreadCount = new QSpinBox(progressWidget);
        spinBox_maxThreadCount->setObjectName(QStringLiteral("spinBox_maxThreadCount"));
        // Zero threads cannot be entered. The upper bound depends on the machine and is set by the
        // constructor.
        spinBox_maxThreadCount->setMinimum(1);
        spinBox_maxThreadCount->setPrefix(QStringLiteral("Max thread count : "));
        gridLayout->addWidget(spinBox_maxThreadCount, 0, 1);

        lineEdit_title = new QLineEdit(progressWidget);
        lineEdit_title->setObjectName(QStringLiteral("lineEdit_title"));
        lineEdit_title->setStyleSheet(QString());
        lineEdit_title->setReadOnly(true);
        lineEdit_title->setText(QStringLiteral("No process running"));
        gridLayout->addWidget(lineEdit_title, 0, 2);

        pushButton = new QPushButton(QStringLiteral("Stop"), progressWidget);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setEnabled(false);
        gridLayout->addWidget(pushButton, 0, 3);

        splitter_right = new QSplitter(Qt::Horizontal, progressWidget);
        // The object names of both splitters are part of the settings keys: writeSettings builds
        // the key from the name, while the constructor reads a literal such as
        // "splitter_right/state". Renaming one without the other loses the saved widths.
        splitter_right->setObjectName(QStringLiteral("splitter_right"));
        splitter_left = new QSplitter(Qt::Horizontal, splitter_right);
        splitter_left->setObjectName(QStringLiteral("splitter_left"));

        layoutWidget_1 = new QWidget(splitter_left);
        layoutWidget_1->setObjectName(QStringLiteral("layoutWidget_1"));
        verticalLayout_1 = new QVBoxLayout(layoutWidget_1);
        verticalLayout_1->setObjectName(QStringLiteral("verticalLayout_1"));
        verticalLayout_1->setContentsMargins(0, 0, 0, 0);
        splitter_left->addWidget(layoutWidget_1);

        layoutWidget_2 = new QWidget(splitter_left);
        layoutWidget_2->setObjectName(QStringLiteral("layoutWidget_2"));
        verticalLayout_2 = new QVBoxLayout(layoutWidget_2);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        splitter_left->addWidget(layoutWidget_2);

        splitter_right->addWidget(splitter_left);

        layoutWidget = new QWidget(splitter_right);
        layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
        verticalLayout_3 = new QVBoxLayout(layoutWidget);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        // The left margin keeps the ETA text off the bars; setUpColumns adds it to the width of
        // the column.
        verticalLayout_3->setContentsMargins(12, 0, 0, 0);
        splitter_right->addWidget(layoutWidget);

        gridLayout->addWidget(splitter_right, 1, 0, 1, 4);

        // Takes the spare height below the rows, so that they stay together at the top.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        gridLayout->addItem(verticalSpacer, 2, 2);

        gridLayout->setColumnStretch(2, 1);
    }
};

namespace {
// Bounds closer than this show a busy bar instead of a fraction.
constexpr double rangeEpsilon = 2.220446049250313e-16;
// Bars count in whole steps, so a row with the range 0 to 200 and the value 50 stands at 25000.
constexpr int barSteps = 100000;

// With 8 ideal threads, 0 becomes 1 and 20 becomes 8. The inner maximum keeps the upper bound from
// falling below the lower one, which std::clamp does not allow.
int clampedThreadCount(int count)
{
    return std::clamp(count, 1, std::max(1, QThread::idealThreadCount()));
}

// The child widths a saved splitter state holds, or none when it is not one.
QList<int> storedWidths(const QByteArray &state)
{
    // Only the front of the state is read: a marker, a version and the list of child widths. The
    // stream version is fixed so that the list is decoded the same way under any Qt release.
    QDataStream stream(state);
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0;
    qint32 version = -1;
    QList<int> widths;
    stream >> marker >> version >> widths;
    // An array that is too short or of another kind gives an empty list, which fitsMinimumWidths
    // then refuses because the count does not match the splitter's children.
    if (stream.status() != QDataStream::Ok || marker != 0xff || version < 0)
        return {};
    return widths;
}
}

// Derives minimum and default widths from the font. It must run before restoreColumns, which
// checks a saved state against these minimums and leaves these defaults in place when it refuses
// one.
void ProgressWidget::setUpColumns()
{
    const QFontMetrics metrics(font());
    // Long enough for the titles the commands give their rows.
    const int labelWidth
        = metrics.horizontalAdvance(QStringLiteral("Calculating principal component scores  "));
    // The container's minimum width includes its layout margins, so the left margin is added to
    // the text width.
    const int etaWidth = ui->verticalLayout_3->contentsMargins().left()
        + metrics.horizontalAdvance(QStringLiteral("ETA : 1d 23h 59m 59s  "));
    const int barWidth = 8 * metrics.averageCharWidth();

    ui->layoutWidget_1->setMinimumWidth(labelWidth / 2);
    ui->layoutWidget_2->setMinimumWidth(barWidth);
    ui->layoutWidget->setMinimumWidth(etaWidth);

    // Extra width goes to the bars; the label and ETA columns keep what they were given.
    ui->splitter_left->setStretchFactor(0, 0);
    ui->splitter_left->setStretchFactor(1, 1);
    ui->splitter_right->setStretchFactor(0, 1);
    ui->splitter_right->setStretchFactor(1, 0);

    for (QSplitter *splitter : { ui->splitter_left, ui->splitter_right }) {
        splitter->setChildrenCollapsible(false);
        for (int i = 0; i < splitter->count(); ++i)
            splitter->setCollapsible(i, false);
    }
    // A label width of 300 gives bars of 400. The outer splitter sees both columns and the handle
    // between them as one child, so with a handle of 5 its first size is 705.
    const int initialBarWidth = 4 * labelWidth / 3;
    ui->splitter_left->setSizes({ labelWidth, initialBarWidth });
    ui->splitter_right->setSizes(
        { labelWidth + ui->splitter_left->handleWidth() + initialBarWidth, etaWidth });
}

// Applied both when reading and when writing, so a layout with a hidden or squeezed column is
// neither restored nor saved.
bool ProgressWidget::fitsMinimumWidths(QSplitter *splitter, const QByteArray &state)
{
    const QList<int> widths = storedWidths(state);
    if (widths.count() != splitter->count())
        return false;
    for (int i = 0; i < widths.count(); ++i) {
        QWidget *child = splitter->widget(i);
        // splitter_left is itself a child of splitter_right and has no explicit minimum width; its
        // size hint brings in the minimums of the columns inside it.
        const int minimum = std::max(child->minimumWidth(), child->minimumSizeHint().width());
        // At least one pixel is required even of a child without a minimum, since a collapsed
        // column is stored with width 0.
        if (widths.at(i) < std::max(1, minimum))
            return false;
    }
    return true;
}

void ProgressWidget::restoreColumns(QSplitter *splitter, const QByteArray &state)
{
    if (state.isEmpty() || !fitsMinimumWidths(splitter, state))
        return;
    splitter->restoreState(state);
    // The state carries its own collapsible flag; a column must never fold away.
    splitter->setChildrenCollapsible(false);
}

ProgressWidget::ProgressWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ProgressWidget)
{
    ui->setupUi(this);
    const int idealThreadCount = std::max(1, QThread::idealThreadCount());
    // The range has to be set before a stored count is applied, because the box limits values to
    // the range it has at that moment.
    ui->spinBox_maxThreadCount->setMaximum(idealThreadCount);
    ui->spinBox_maxThreadCount->setValue(idealThreadCount);

    setUpColumns();

    QSettings settings;
    settings.beginGroup(QStringLiteral("progressWidget"));
    restoreColumns(ui->splitter_left,
        settings.value(QStringLiteral("splitter_left/state")).toByteArray());
    restoreColumns(ui->splitter_right,
        settings.value(QStringLiteral("splitter_right/state")).toByteArray());
    if (settings.contains(QStringLiteral("spinBox_maxThreadCount/value"))) {
        // The box clamps the stored count; the pool gets the clamped value, since 0 or less
        // breaks work splitting and more than ideal would overrun the progress rows.
        ui->spinBox_maxThreadCount->setValue(
            settings.value(QStringLiteral("spinBox_maxThreadCount/value")).toInt());
        // The box's valueChanged signal is connected only at the end of the constructor, so the
        // pool has to be told here. Without a stored count the pool keeps the size it has.
        PoolThreads::setThreadCount(clampedThreadCount(ui->spinBox_maxThreadCount->value()));
    }
    settings.endGroup();

    // numberOfRefreshedRows adds the same 4 to the pool's thread count, so the two must change
    // together. With 8 ideal threads there are 12 rows.
    const int numberOfRows = idealThreadCount + 4;
    for (int i = 0; i < numberOfRows; ++i) {
        // Each pass appends exactly one entry to every list, so an index means the same row in all
        // of them; isValidIndex relies on this and checks the labels alone. The widgets get their
        // parent when they are added to the layouts.
        auto *progressLabel = new QLabel;
        auto *progressBar = new QProgressBar;
        auto *etaLabel = new QLabel;
        ui->verticalLayout_1->addWidget(progressLabel);
        ui->verticalLayout_2->addWidget(progressBar);
        ui->verticalLayout_3->addWidget(etaLabel);
        d_progressLabels.append(progressLabel);
        d_progressBars.append(progressBar);
        d_etaLabels.append(etaLabel);
        d_progressStartTimes.append(QDateTime());
        d_etaTimes.append(QDateTime());
        d_etaSeconds.append(0);
        d_progressRanges.append(qMakePair(0.0, 100.0));
        d_progressValues.append(0.0);
        progressLabel->hide();
        progressBar->hide();
        etaLabel->hide();
    }

    // The click is only passed on as a signal. The panel stays in its running state until
    // stopProcess is called.
    connect(ui->pushButton, &QPushButton::clicked, this, &ProgressWidget::cancelWorkerThread);
    connect(ui->pushButton, &QPushButton::clicked, this,
        [this] { ui->lineEdit_title->setText(QStringLiteral("process will be stopped")); });
    connect(ui->spinBox_maxThreadCount, QOverload<int>::of(&QSpinBox::valueChanged), this,
        &ProgressWidget::maximumThreadCountChanged);
}

ProgressWidget::~ProgressWidget()
{
    // Has to come before the delete, since it reads the splitters and the thread count box through
    // ui.
    writeSettings();
    delete ui;
}

void ProgressWidget::writeSettings() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("progressWidget"));
    // A layout that hides a column is not worth keeping (a panel destroyed before it was ever
    // laid out reports such sizes).
    for (QSplitter *splitter : { ui->splitter_left, ui->splitter_right }) {
        const QString key = splitter->objectName() + QStringLiteral("/state");
        const QByteArray state = splitter->saveState();
        // A refused layout also removes the state saved earlier, so the next start uses the
        // default widths.
        if (fitsMinimumWidths(splitter, state))
            settings.setValue(key, state);
        else
            settings.remove(key);
    }
    settings.setValue(
        QStringLiteral("spinBox_maxThreadCount/value"), ui->spinBox_maxThreadCount->value());
    settings.endGroup();
}

// Leaves out parts that are zero and pads hours, minutes and seconds to two characters: 93784
// gives 1d, 2h, 3m and 4s, while 3605 gives just 1h and 5s. Zero gives an empty string, and so
// does a negative count of less than a day, because its remainders are negative and fail the
// comparisons.
QString ProgressWidget::secondsToTimeString(qint64 seconds)
{
    QString text;
    if (seconds >= 86400 || seconds <= -86400)
        text += QStringLiteral("%1d ").arg(seconds / 86400, 1);
    const qint64 hours = (seconds % 86400) / 3600;
    if (seconds % 86400 >= 3600)
        text += QStringLiteral("%1h ").arg(hours, 2);
    if (seconds % 3600 >= 60)
        text += QStringLiteral("%1m ").arg((seconds % 3600) / 60, 2);
    if (seconds % 60 > 0)
        text += QStringLiteral("%1s ").arg(seconds % 60, 2);
    return text;
}

int ProgressWidget::numberOfProgressRows() const
{
    return d_progressLabels.count();
}

bool ProgressWidget::isValidIndex(int index) const
{
    return index >= 0 && index < d_progressLabels.count();
}

// Rows in use follow the pool size, not the number created: with 12 rows and a pool of 4 threads,
// the first 8 are refreshed. The clamp keeps the loops inside the lists if the pool is larger than
// the rows allow for.
int ProgressWidget::numberOfRefreshedRows() const
{
    return std::clamp(
        QThreadPool::globalInstance()->maxThreadCount() + 4, 0, int(d_progressLabels.count()));
}

// Visibility is also the mark of an active row, since refresh skips hidden ones. An index outside
// the rows is ignored, which stopProgress relies on.
void ProgressWidget::setVisibility(int index, bool visible)
{
    if (!isValidIndex(index))
        return;
    d_progressLabels.at(index)->setVisible(visible);
    d_progressBars.at(index)->setVisible(visible);
    d_etaLabels.at(index)->setVisible(visible);
}

void ProgressWidget::startProcess(const QString &processTitle)
{
    emit appendLogItem(LogListModel::Plain, QString());
    emit appendLogItem(LogListModel::Process,
        QStringLiteral("starting process \"") + processTitle + QLatin1Char('"'));
    ui->lineEdit_title->setText(processTitle);
    ui->pushButton->setEnabled(true);
    d_processStartTime = QDateTime::currentDateTime();
    d_processClock.start();
    // A start without a stop in between would otherwise leave the earlier timer running with its
    // id forgotten.
    if (d_timerId != 0)
        killTimer(d_timerId);
    d_timerId = startTimer(1000);
    // Locked during the run, so that the user cannot change the number of rows that refresh and
    // stopProcess cover while some are showing.
    ui->spinBox_maxThreadCount->setEnabled(false);
}

void ProgressWidget::stopProcess()
{
    // Whole seconds are rounded down, so 900 ms gives an empty text and is logged as "< 1s". The
    // same happens when no process was started and the clock is invalid.
    const QString time = d_processClock.isValid()
        ? secondsToTimeString(d_processClock.elapsed() / 1000)
        : QString();
    d_processClock.invalidate();
    // Must be emitted before the title is reset below, because the process name is read back from
    // the title field.
    emit appendLogItem(LogListModel::Process,
        QStringLiteral("stopping process \"") + ui->lineEdit_title->text()
            + QStringLiteral("\", total processing time ")
            + (time.isEmpty() ? QStringLiteral("< 1s") : time));
    ui->lineEdit_time->clear();
    ui->lineEdit_title->setText(QStringLiteral("No process running"));
    ui->pushButton->setEnabled(false);
    const int rows = numberOfRefreshedRows();
    for (int i = 0; i < rows; ++i)
        setVisibility(i, false);
    if (d_timerId != 0) {
        killTimer(d_timerId);
        d_timerId = 0;
    }
    ui->spinBox_maxThreadCount->setEnabled(true);
}

void ProgressWidget::startProgress(
    int index, const QString &progressTitle, const double &minimumValue, const double &maximumValue)
{
    if (!isValidIndex(index))
        return;
    d_progressValues[index] = minimumValue;
    d_progressLabels.at(index)->setText(progressTitle);
    d_progressStartTimes[index] = QDateTime::currentDateTime();
    d_etaLabels.at(index)->clear();
    d_etaTimes[index] = QDateTime();
    d_etaSeconds[index] = 0;
    d_progressRanges[index] = qMakePair(minimumValue, maximumValue);
    QProgressBar *progressBar = d_progressBars.at(index);
    // Equal bounds give the range 0 to 0, which Qt draws as a busy bar. refresh uses the same test
    // to skip such rows and so avoids dividing by zero.
    if (std::fabs(maximumValue - minimumValue) <= rangeEpsilon)
        progressBar->setRange(0, 0);
    else
        progressBar->setRange(0, barSteps);
    // The bar's value doubles as refresh's record of the last position, so a reused row must not
    // keep its old one.
    progressBar->setValue(0);
    setVisibility(index, true);
}

void ProgressWidget::stopProgress(int index)
{
    setVisibility(index, false);
}

void ProgressWidget::updateProgress(int index, const double &value)
{
    // Values are stored as they come; refresh limits them to the range of the row.
    if (!isValidIndex(index))
        return;
    d_progressValues[index] = value;
}

void ProgressWidget::timerEvent(QTimerEvent *event)
{
    // Timers other than the refresh timer are left to the base class.
    if (event->timerId() != d_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    refresh(QDateTime::currentDateTime());
}

void ProgressWidget::refresh(const QDateTime &now)
{
    ui->lineEdit_time->setText(secondsToTimeString(d_processStartTime.secsTo(now)));

    const int rows = numberOfRefreshedRows();
    for (int i = 0; i < rows; ++i) {
        // isVisible is also false while a parent is hidden, so rows are not updated when the panel
        // itself is not showing.
        if (!d_progressLabels.at(i)->isVisible())
            continue;
        const double minimum = d_progressRanges.at(i).first;
        const double maximum = d_progressRanges.at(i).second;
        if (std::fabs(maximum - minimum) <= rangeEpsilon)
            continue;

        QProgressBar *progressBar = d_progressBars.at(i);
        // Read before setValue overwrites it, to tell below whether the bar has moved since the
        // last refresh.
        const int oldFraction = progressBar->value();
        // Kept within the bar's steps: a value outside the range (or NaN) must not reach an
        // integer conversion.
        double scaled = (d_progressValues.at(i) - minimum) / (maximum - minimum) * barSteps;
        // The negated comparison catches NaN as well as negative values, since every comparison
        // with NaN is false.
        if (!(scaled >= 0.0))
            scaled = 0.0;
        // The upper limit is applied while the value is still a double, because converting one too
        // large for an int is undefined.
        const int fraction = static_cast<int>(std::min(scaled, double(barSteps)));
        progressBar->setValue(fraction);

        QLabel *etaLabel = d_etaLabels.at(i);
        const qint64 elapsedSeconds = d_progressStartTimes.at(i).secsTo(now);
        // No estimate is shown for the first ten seconds of a row.
        if (elapsedSeconds <= 10) {
            etaLabel->clear();
        } else if (fraction == 0) {
            // Nothing to extrapolate from while the row has not moved.
            etaLabel->clear();
        } else if (fraction == oldFraction) {
            // Without movement the last estimate counts down: 60 seconds estimated 5 seconds ago
            // shows as 55.
            etaLabel->setText(QStringLiteral("ETA : ")
                + secondsToTimeString(d_etaSeconds.at(i) - d_etaTimes.at(i).secsTo(now)));
        } else {
            // Assumes the rest goes at the average speed so far. At step 25000 after 20 seconds,
            // 75000 / 25000 * 20 gives 60 seconds.
            const qint64 etaSeconds = static_cast<qint64>(
                double(barSteps - fraction) / double(fraction) * double(elapsedSeconds));
            // The estimate and its moment are kept together for the countdown in later refreshes
            // where the bar stands still.
            d_etaSeconds[i] = etaSeconds;
            d_etaTimes[i] = now;
            etaLabel->setText(QStringLiteral("ETA : ") + secondsToTimeString(etaSeconds));
        }
    }
}

// Runs when the value of the box changes; startProcess disables the box, so the user can do this
// only between processes.
void ProgressWidget::maximumThreadCountChanged(int count)
{
    PoolThreads::setThreadCount(clampedThreadCount(count));
}
