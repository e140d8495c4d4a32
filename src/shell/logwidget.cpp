/*
 * Shows the log with a filter by type, and exports it to a text file. Lines either go straight
 * into the model or wait in a queue that a single-shot timer empties in batches, so that a flood
 * costs few insertions; whatever needs the complete log flushes the queue first. The view reads
 * the model through the filtering proxy, while the export reads the model itself. A flag shared by
 * the scroll bar handlers and the appending methods tells whether the view stays at the newest
 * line.
 */
#include "logwidget.h"

#include "exporttofilefunctions.h"
#include "logsortfilterproxymodel.h"
#include "logtext.h"
#include "savefile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpacerItem>
#include <QTextStream>

// Holds plain pointers to the widgets; the widgets belong to the parent given to setupUi, so
// deleting this object does not delete them.
class Ui_LogWidget
{
public:
    QGridLayout *gridLayout;
    QListView *listView_log;
    QLabel *label;
    QCheckBox *checkBox_messages;
    QCheckBox *checkBox_warnings;
    QCheckBox *checkBox_errors;
    QSpacerItem *horizontalSpacer;
    QPushButton *pushButton_clear;
    QPushButton *pushButton_export;

    void setupUi(QWidget *logWidget)
    {
        logWidget->setObjectName(QStringLiteral("LogWidget"));
        logWidget->resize(883, 244);
        logWidget->setWindowTitle(QStringLiteral("Form"));

        gridLayout = new QGridLayout(logWidget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(0);
        gridLayout->setContentsMargins(2, 2, 2, 2);

        listView_log = new QListView(logWidget);
        listView_log->setObjectName(QStringLiteral("listView_log"));
        listView_log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        listView_log->setSelectionMode(QAbstractItemView::NoSelection);
        listView_log->setFlow(QListView::TopToBottom);
        listView_log->setProperty("isWrapping", false);
        listView_log->setResizeMode(QListView::Fixed);
        listView_log->setLayoutMode(QListView::SinglePass);
        // The view measures one item and takes its size for all, which keeps the layout of very
        // many rows cheap.
        listView_log->setUniformItemSizes(true);
        // Counts only in the Batched layout mode; SinglePass lays out all rows at once.
        listView_log->setBatchSize(400);
        listView_log->setWordWrap(false);
        gridLayout->addWidget(listView_log, 0, 0, 1, 7);

        label = new QLabel(QStringLiteral("Show:"), logWidget);
        label->setObjectName(QStringLiteral("label"));
        gridLayout->addWidget(label, 1, 0);

        checkBox_messages = new QCheckBox(QStringLiteral("Messages"), logWidget);
        checkBox_messages->setObjectName(QStringLiteral("checkBox_messages"));
        checkBox_messages->setChecked(true);
        gridLayout->addWidget(checkBox_messages, 1, 1);

        checkBox_warnings = new QCheckBox(QStringLiteral("Warnings"), logWidget);
        checkBox_warnings->setObjectName(QStringLiteral("checkBox_warnings"));
        checkBox_warnings->setChecked(true);
        gridLayout->addWidget(checkBox_warnings, 1, 2);

        checkBox_errors = new QCheckBox(QStringLiteral("Errors"), logWidget);
        checkBox_errors->setObjectName(QStringLiteral("checkBox_errors"));
        checkBox_errors->setChecked(true);
        gridLayout->addWidget(checkBox_errors, 1, 3);

        horizontalSpacer = new QSpacerItem(481, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer, 1, 4);

        pushButton_clear = new QPushButton(QStringLiteral("Clear"), logWidget);
        pushButton_clear->setObjectName(QStringLiteral("pushButton_clear"));
        gridLayout->addWidget(pushButton_clear, 1, 5);

        pushButton_export = new QPushButton(QStringLiteral("Export"), logWidget);
        pushButton_export->setObjectName(QStringLiteral("pushButton_export"));
        gridLayout->addWidget(pushButton_export, 1, 6);
    }
};

namespace {
// Short enough to look immediate, long enough that a flood of lines costs a few insertions a
// second rather than one per line.
const int flushInterval = 40;
// The model, its proxy and the view take a few milliseconds per ten thousand rows.
const int maximumLinesPerFlush = 10000;
// In the order of the check box arrays in the constructor and in writeSettings(): the index alone
// ties a key to its box, so the three lists and the loop bounds must change together.
const char *const checkBoxKeys[]
    = { "checkBox_messages/checked", "checkBox_warnings/checked", "checkBox_errors/checked" };
}

LogWidget::LogWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_LogWidget)
    , d_logListModel(nullptr)
{
    ui->setupUi(this);
    // The view is the parent, yet the destructor deletes the proxy itself, because children would
    // go only after the model member is gone.
    d_logSortFilterProxyModel = new LogSortFilterProxyModel(ui->listView_log);
    d_logSortFilterProxyModel->setSourceModel(&d_logListModel);
    ui->listView_log->setModel(d_logSortFilterProxyModel);

    connect(
        ui->checkBox_messages, &QCheckBox::toggled, &d_logListModel, &LogListModel::setShowMessage);
    connect(
        ui->checkBox_warnings, &QCheckBox::toggled, &d_logListModel, &LogListModel::setShowWarning);
    connect(ui->checkBox_errors, &QCheckBox::toggled, &d_logListModel, &LogListModel::setShowError);
    connect(ui->pushButton_clear, &QPushButton::clicked, &d_logListModel, &LogListModel::clear);
    connect(ui->pushButton_export, &QPushButton::clicked, this, &LogWidget::exportLog);
    // Lines still queued arrived before the click, so they are dropped too; otherwise the timer
    // would put them into the cleared log.
    connect(ui->pushButton_clear, &QPushButton::clicked, this, [this] {
        d_queuedLogItems.clear();
        d_flushTimer.stop();
    });

    // Whether the view follows is decided by where it stands, not sampled as lines arrive: a
    // line that arrives without a scroll (an export's own line, a filter change, a clear) grows
    // the range below a view that was at the end, which would then stop following for good.
    QScrollBar *scrollBar = ui->listView_log->verticalScrollBar();
    // Scrolling up to 60 of 100 stops the following, and returning to 100 resumes it.
    connect(scrollBar, &QScrollBar::valueChanged, this,
        [this, scrollBar](int value) { d_followsEnd = value >= scrollBar->maximum(); });
    // A view that follows at 100 is moved to 120 when the range grows to 120, while one standing
    // at 60 stays there. If the range shrinks to 50 instead, 60 lies at or past the end and the
    // view follows again.
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this, scrollBar](int, int maximum) {
        // A range that shrinks to the view's place brings it to the end as well.
        d_followsEnd = d_followsEnd || scrollBar->value() >= maximum;
        if (d_followsEnd)
            scrollBar->setValue(maximum);
    });

    d_flushTimer.setSingleShot(true);
    d_flushTimer.setInterval(flushInterval);
    connect(&d_flushTimer, &QTimer::timeout, this, &LogWidget::flushSomeQueuedLogItems);

    QCheckBox *const checkBoxes[]
        = { ui->checkBox_messages, ui->checkBox_warnings, ui->checkBox_errors };
    QSettings settings;
    settings.beginGroup(QStringLiteral("logWidget"));
    for (int i = 0; i < 3; ++i) {
        const QString key = QLatin1String(checkBoxKeys[i]);
        // On a first run there is no stored value and the box keeps its checked default.
        if (settings.contains(key))
            checkBoxes[i]->setChecked(settings.value(key).toBool());
    }
    settings.endGroup();

    // A box signals only a changed state, so the model is told all three states outright and
    // agrees with the boxes in every case.
    d_logListModel.setShowMessage(ui->checkBox_messages->isChecked());
    d_logListModel.setShowWarning(ui->checkBox_warnings->isChecked());
    d_logListModel.setShowError(ui->checkBox_errors->isChecked());
}

LogWidget::~LogWidget()
{
    // Reads the check boxes, so it must come before the ui object is deleted.
    writeSettings();
    // The view must let go of the proxy before the model it filters goes away.
    ui->listView_log->setModel(nullptr);
    delete d_logSortFilterProxyModel;
    delete ui;
}

void LogWidget::writeSettings() const
{
    const QCheckBox *const checkBoxes[]
        = { ui->checkBox_messages, ui->checkBox_warnings, ui->checkBox_errors };
    QSettings settings;
    settings.beginGroup(QStringLiteral("logWidget"));
    for (int i = 0; i < 3; ++i)
        settings.setValue(QLatin1String(checkBoxKeys[i]), checkBoxes[i]->isChecked());
    settings.endGroup();
}

// Flushes first, so the caller finds every line that has arrived. The model is a member of this
// widget and must not be deleted or used after it.
LogListModel *LogWidget::logListModel()
{
    flushQueuedLogItems();
    return &d_logListModel;
}

void LogWidget::appendLogItem(LogListModel::Type type, const QString &text)
{
    // Behind lines still queued, so that the order stays that of arrival.
    if (!d_queuedLogItems.isEmpty()) {
        // The queued line is stamped now and follows the others at the next flush.
        queueLogItem(type, text);
        return;
    }
    d_logListModel.appendLogItem(type, text);
    if (d_followsEnd)
        ui->listView_log->scrollToBottom();
}

void LogWidget::queueLogItem(LogListModel::Type type, const QString &text)
{
    // Stamped on arrival, so the time shown does not depend on when the queue is flushed.
    d_queuedLogItems.append({ LogListModel::currentTimeStamp(), type, text });
    // Restarting a running timer would put the flush off with each line, and a steady stream
    // faster than the interval would never be shown.
    if (!d_flushTimer.isActive())
        d_flushTimer.start();
}

void LogWidget::flushQueuedLogItems()
{
    flushQueuedLogItems(d_queuedLogItems.size());
}

// Adds a bounded share per timer event, so the window stays responsive: 25000 queued lines go in
// as 10000, 10000 and 5000.
void LogWidget::flushSomeQueuedLogItems()
{
    flushQueuedLogItems(maximumLinesPerFlush);
    // The rest after the events that waited meanwhile.
    if (!d_queuedLogItems.isEmpty())
        d_flushTimer.start(0);
}

void LogWidget::flushQueuedLogItems(int maximum)
{
    d_flushTimer.stop();
    // start(0) also sets the timer's interval to 0; without this line later queued lines would be
    // flushed one by one instead of being gathered.
    d_flushTimer.setInterval(flushInterval);
    if (d_queuedLogItems.isEmpty())
        return;
    QVector<LogListModel::LogItem> items;
    // The queue is cut before the model announces the new rows, so a line queued in response to
    // that lands behind the rest and is not lost. Taking the whole queue moves it and copies no
    // lines; the assignment then leaves a queue that is certain to be empty.
    if (maximum >= d_queuedLogItems.size()) {
        items = std::move(d_queuedLogItems);
        d_queuedLogItems = QVector<LogListModel::LogItem>();
    } else {
        items = d_queuedLogItems.mid(0, maximum);
        d_queuedLogItems.remove(0, maximum);
    }
    d_logListModel.appendLogItems(items);
    // A reader who has scrolled up keeps their place.
    if (d_followsEnd)
        ui->listView_log->scrollToBottom();
}

void LogWidget::exportLog()
{
    QFileDialog fileDialog(
        nullptr, QCoreApplication::applicationName() + QStringLiteral(" - Select file"));
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    fileDialog.setDefaultSuffix(QStringLiteral("txt"));

    QSettings settings;
    settings.beginGroup(QStringLiteral("logWidget"));
    settings.beginGroup(QStringLiteral("fileDialog"));
    if (settings.contains(QStringLiteral("state")))
        fileDialog.restoreState(settings.value(QStringLiteral("state")).toByteArray());
    if (settings.contains(QStringLiteral("geometry")))
        fileDialog.restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    if (settings.contains(QStringLiteral("lastDirectory")))
        fileDialog.setDirectory(
            QDir(settings.value(QStringLiteral("lastDirectory")).toString()).absolutePath());

    // Cancelling stores nothing, so the next dialog opens as after the last accepted one. The open
    // groups end with the local settings object.
    if (!fileDialog.exec())
        return;

    settings.setValue(QStringLiteral("state"), fileDialog.saveState());
    settings.setValue(QStringLiteral("geometry"), fileDialog.saveGeometry());
    settings.setValue(QStringLiteral("lastDirectory"), fileDialog.directory().path());
    settings.endGroup();
    settings.endGroup();

    const QStringList selectedFiles = fileDialog.selectedFiles();
    // An empty name is passed on and logged there as a file that could not be opened.
    exportLogToFile(selectedFiles.isEmpty() ? QString() : selectedFiles.first());
}

// Returns true only once the file is committed; each outcome adds its own line to the log.
bool LogWidget::exportLogToFile(const QString &fileName)
{
    // Queued lines belong in the export, and the result line added below must come after them.
    flushQueuedLogItems();
    const QString quotedName = LogText::quotedPath(fileName);
    // Written aside and committed only when complete, so a failed export keeps the old file.
    SaveFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        d_logListModel.appendLogItem(
            LogListModel::Error, QStringLiteral("could not open file ") + quotedName);
        return false;
    }

    QTextStream out(&file);
    // Goes through the model and not the proxy, so lines hidden by the check boxes are exported
    // too, and the whole text role gives long lines uncut.
    for (int row = 0; row < d_logListModel.rowCount(); ++row)
        out << d_logListModel.data(d_logListModel.index(row, 0), LogListModel::WholeTextRole)
                   .toString()
            << '\n';
    // The stream buffers its output; a failed write may show in the status only after flushing,
    // and the commit depends on that status.
    out.flush();

    QString errorMessage;
    if (!ExportToFileFunctions::commitWholeFile(
            file, out.status() == QTextStream::Ok, errorMessage)) {
        d_logListModel.appendLogItem(LogListModel::Error, errorMessage);
        return false;
    }

    // Added after the commit, so the exported file does not contain this line.
    d_logListModel.appendLogItem(
        LogListModel::Message, QStringLiteral("exported log to ") + quotedName);
    return true;
}
