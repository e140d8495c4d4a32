/*
 * Exercises the log panel at three levels: the list model alone, the model behind its filter
 * proxy, and the whole widget with its check boxes, clear button, scroll bar, queue and file
 * export. An empty log already holds four banner rows, so the first added line is at row 4 and
 * expected counts read as 4 plus the lines added. Lines given to appendLogItem are in the model on
 * return, while those given to queueLogItem arrive later from a timer, so tests of the queue poll
 * with HangGuard::ms as the limit. Application names and stored settings feed the banner and the
 * check boxes and are prepared before the tests run.
 */
#include "baseworkerclass.h"
#include "hangguard.h"
#include "loglistmodel.h"
#include "logsortfilterproxymodel.h"
#include "logwidget.h"
#include "processcontroler.h"
#include "threadcputime.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test calls the private slots in their declared order. A slot whose name ends in _data fills a
// table, and the slot without that ending then runs once for each row, with init called before
// each of those runs.
class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void bannerWhenFreshAndAfterClear();
    void timeStampedLines();
    void roles_data();
    void roles();
    void filter_data();
    void filter();
    void checkBoxesDriveFilterAndSurviveRebuild();
    void exportWritesEveryLine();
    void exportFailures();
    void scrollFollowsOnlyAtBottom();
    void followsAgainAfterAnInterlude_data();
    void followsAgainAfterAnInterlude();
    void queuedLinesArriveTogetherAndInOrder();
    void largeQueueGoesInBoundedInsertions();
    void queuedLinesFollowTheViewOnlyAtBottom();
    void clearDropsQueuedLines();
    void workerFloodReachesTheLogInFewInsertions();
    void longLineIsShownInPartAndExportedWhole();
    void cutKeepsACharacterWhole_data();
    void cutKeepsACharacterWhole();

private:
    static QStringList displayTexts(const QAbstractItemModel &model);
};

// Qt Test calls this once, before the first test. A QSettings made without arguments finds its
// storage through the organization and application names, so both must be set before init or a
// LogWidget touches the settings.
void TestLog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    // The three strings set here come back inside the banner constant below. Changing one of them
    // without the other makes the banner comparisons fail.
    QCoreApplication::setApplicationVersion(QStringLiteral("October 3th, 2020"));
}

void TestLog::init()
{
    // The widget stores its check box states, so a box unticked in one test would start unticked
    // in the next and hide lines that test counts. Clearing before each run brings back the
    // default, which is ticked.
    QSettings().clear();
}

// Reads column 0 of each row through the model interface, so it works on the source model and on
// the proxy alike. Given the proxy, it returns just the rows that pass the filter, in view order.
QStringList TestLog::displayTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data(Qt::DisplayRole).toString();
    return texts;
}

// The empty string at the end is a row of its own, which makes four rows. That is where the 4 in
// the row numbers and counts of the tests below comes from.
static const QStringList banner { QStringLiteral("Corvala 5"),
    QStringLiteral("Last modified on October 3th, 2020"),
    QStringLiteral("Developed by Mirelle Dovan"), QString() };

void TestLog::bannerWhenFreshAndAfterClear()
{
    LogListModel model;
    QCOMPARE(displayTexts(model), banner);
    // Banner rows return no background at all, which differs from a message line, whose background
    // is an explicit white.
    for (int row = 0; row < 4; ++row)
        QVERIFY(!model.index(row, 0).data(Qt::BackgroundRole).isValid());

    model.appendLogItem(LogListModel::Error, QStringLiteral("boom"));
    model.appendLogItem(LogListModel::Plain, QStringLiteral("plain"));
    // Four banner rows plus the two lines just added.
    QCOMPARE(model.rowCount(), 6);
    // Clearing does not leave an empty model: it removes the added lines and ends with the same
    // four rows as a new model.
    model.clear();
    QCOMPARE(displayTexts(model), banner);
    QCOMPARE(model.rowCount(QModelIndex()), 4);
    // The log is a flat list, so a row must report no children. Returning the full count here
    // would make the list look like an endless tree to code that walks the model.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

void TestLog::timeStampedLines()
{
    LogListModel model;
    model.appendLogItem(LogListModel::Message, QStringLiteral("hello"));
    model.appendLogItem(LogListModel::Process, QStringLiteral("starting process \"T\""));
    model.appendLogItem(LogListModel::Plain, QStringLiteral("as is"));
    // Day of one or two digits, month as one word without spaces, four-digit year, then the time
    // in two-digit groups and a tab. Because \S+ takes the month, the pattern does not depend on
    // the language of its name.
    const QRegularExpression stamped(
        QStringLiteral("^\\d{1,2} \\S+ \\d{4} - \\d\\d:\\d\\d:\\d\\d\\t"));
    // Row 4 is the first line after the banner, and data() without an argument asks for the
    // display role.
    const QString first = model.index(4, 0).data().toString();
    QVERIFY2(stamped.match(first).hasMatch(), qPrintable(first));
    QVERIFY(first.endsWith(QLatin1String("\thello")));
    QVERIFY(stamped.match(model.index(5, 0).data().toString()).hasMatch());
    // The whole text is compared here, not just its end, which proves that a plain line gets
    // neither a stamp nor a tab.
    QCOMPARE(model.index(6, 0).data().toString(), QStringLiteral("as is"));
}

// The numbers in the type column are cast straight to LogListModel::Type, so this table also pins
// the values of that enumeration. Reordering its members would give a row the colours of another
// type.
void TestLog::roles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("background");
    QTest::addColumn<QVariant>("foreground");

    // An empty QVariant as the expected value means that the model must return nothing for that
    // role, which leaves the colour to the view.
    QTest::newRow("message") << 0 << QVariant(QColor(Qt::white)) << QVariant();
    QTest::newRow("warning") << 1 << QVariant(QColor(255, 153, 0)) << QVariant();
    QTest::newRow("error") << 2 << QVariant(QColor(204, 0, 0)) << QVariant(QColor(Qt::white));
    // Parameter lines differ from the rest by their text colour alone and have no background of
    // their own.
    QTest::newRow("parameter") << 3 << QVariant() << QVariant(QColor(Qt::lightGray));
    QTest::newRow("plain") << 4 << QVariant() << QVariant();
    QTest::newRow("process") << 5 << QVariant(QColor(102, 179, 255)) << QVariant(QColor(Qt::white));
}

void TestLog::roles()
{
    QFETCH(int, type);
    QFETCH(QVariant, background);
    QFETCH(QVariant, foreground);

    LogListModel model;
    model.appendLogItem(LogListModel::Type(type), QStringLiteral("line"));
    const QModelIndex index = model.index(4, 0);
    // Comparing as QVariant checks two things at once: the colour itself, and that a role without
    // a colour is invalid and not some default colour.
    QCOMPARE(index.data(Qt::BackgroundRole), background);
    QCOMPARE(index.data(Qt::ForegroundRole), foreground);
    // A role that the model does not serve has to come back invalid. The tool tip stands in for
    // such roles.
    QVERIFY(!index.data(Qt::ToolTipRole).isValid());
}

void TestLog::filter_data()
{
    QTest::addColumn<bool>("showMessage");
    QTest::addColumn<bool>("showWarning");
    QTest::addColumn<bool>("showError");
    QTest::addColumn<QList<int>>("shownTypes");

    // Types 3, 4 and 5, which are parameter, plain and process lines, have no switch, so they stay
    // visible even with the three switches off.
    const QList<int> always { 3, 4, 5 };
    QTest::newRow("all") << true << true << true << QList<int> { 0, 1, 2, 3, 4, 5 };
    QTest::newRow("no messages") << false << true << true << QList<int> { 1, 2, 3, 4, 5 };
    QTest::newRow("no warnings") << true << false << true << QList<int> { 0, 2, 3, 4, 5 };
    QTest::newRow("no errors") << true << true << false << QList<int> { 0, 1, 3, 4, 5 };
    QTest::newRow("none") << false << false << false << always;
}

void TestLog::filter()
{
    QFETCH(bool, showMessage);
    QFETCH(bool, showWarning);
    QFETCH(bool, showError);
    QFETCH(QList<int>, shownTypes);

    LogListModel model;
    LogSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // One line of each type is added in numeric order, so the line of type n is at source row 4 +
    // n. Type 2, for example, is at row 6.
    for (int type = 0; type <= 5; ++type)
        model.appendLogItem(LogListModel::Type(type), QStringLiteral("type %1").arg(type));
    // The switches change after the lines are in the model and the proxy is attached. The proxy
    // must therefore judge existing rows again and not just filter new ones as they come.
    model.setShowMessage(showMessage);
    model.setShowWarning(showWarning);
    model.setShowError(showError);

    // The banner is expected in each case, so its rows must pass the filter even when the three
    // switches are off.
    QStringList expected = banner;
    for (int type : shownTypes)
        expected << QStringLiteral("type %1").arg(type);
    QStringList shown;
    // Section -1 is the text after the last tab. It removes the stamp where there is one and
    // returns banner and plain lines whole, since those contain no tab.
    for (const QString &text : displayTexts(proxy))
        shown << text.section(QLatin1Char('\t'), -1);
    QCOMPARE(shown, expected);
    // show() takes a row of the source model, not of the proxy, so the offset stays 4 + type even
    // when earlier rows are hidden.
    for (int type = 0; type <= 5; ++type)
        QCOMPARE(model.show(4 + type), shownTypes.contains(type));
}

void TestLog::checkBoxesDriveFilterAndSurviveRebuild()
{
    {
        // The first widget lives in its own scope and is destroyed at the closing brace, so its
        // stored state is read, and the second widget built, as they would be after a restart.
        LogWidget widget;
        auto *view = widget.findChild<QListView *>(QStringLiteral("listView_log"));
        auto *errors = widget.findChild<QCheckBox *>(QStringLiteral("checkBox_errors"));
        auto *messages = widget.findChild<QCheckBox *>(QStringLiteral("checkBox_messages"));
        // findChild returns null when no child has that type and object name. Checking here turns
        // a renamed widget into a test failure and not a crash further down.
        QVERIFY(view && errors && messages);
        QVERIFY(errors->isChecked() && messages->isChecked());
        widget.appendLogItem(LogListModel::Error, QStringLiteral("e"));
        widget.appendLogItem(LogListModel::Message, QStringLiteral("m"));
        // The view's model is the filtered one. It shows six rows now and five once the error line
        // is hidden, although the source model keeps both lines.
        QCOMPARE(view->model()->rowCount(), 6);
        errors->setChecked(false);
        QCOMPARE(view->model()->rowCount(), 5);
        // With the error filtered out, the message moves up from view row 5 to view row 4.
        QVERIFY(view->model()->index(4, 0).data().toString().endsWith(QLatin1String("\tm")));
    }
    QCOMPARE(
        QSettings().value(QStringLiteral("logWidget/checkBox_errors/checked")), QVariant(false));

    LogWidget rebuilt;
    auto *view = rebuilt.findChild<QListView *>(QStringLiteral("listView_log"));
    // The rebuilt widget must read back the unticked box. The warnings box was not touched and
    // must still be ticked, which shows that the boxes are stored one by one.
    QVERIFY(!rebuilt.findChild<QCheckBox *>(QStringLiteral("checkBox_errors"))->isChecked());
    QVERIFY(rebuilt.findChild<QCheckBox *>(QStringLiteral("checkBox_warnings"))->isChecked());
    rebuilt.appendLogItem(LogListModel::Error, QStringLiteral("hidden"));
    // The new error line is filtered as soon as it is added, because the restored state reached
    // the filter and not just the check box. Only the four banner rows are left in the view.
    QCOMPARE(view->model()->rowCount(), 4);

    QTest::mouseClick(
        rebuilt.findChild<QPushButton *>(QStringLiteral("pushButton_clear")), Qt::LeftButton);
    // This compares the source model, where the hidden error line would still be found if the
    // button had cleared no more than the visible rows.
    QCOMPARE(displayTexts(*rebuilt.logListModel()), banner);
}

void TestLog::exportWritesEveryLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("log.txt"));
    {
        // An existing file is put in place first, so the exact comparison below also proves that
        // the export replaces old content and does not append to it.
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that must go\n");
    }

    LogWidget widget;
    // The warning is hidden in the view but must still reach the file, since the export covers the
    // whole model and not the filtered rows.
    widget.findChild<QCheckBox *>(QStringLiteral("checkBox_warnings"))->setChecked(false);
    widget.appendLogItem(LogListModel::Warning, QStringLiteral("hidden warning"));
    widget.appendLogItem(LogListModel::Parameter, QStringLiteral("p"));
    // The texts are taken before the export because a successful export adds a line of its own to
    // the log, and that line is not part of the file.
    const QStringList before = displayTexts(*widget.logListModel());

    QVERIFY(widget.exportLogToFile(fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Rows are separated by newlines and the last one ends in a newline too. Reading in text mode
    // turns Windows line ends into plain newlines, so the comparison holds on each platform.
    QCOMPARE(QString::fromUtf8(file.readAll()), before.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    const QStringList after = displayTexts(*widget.logListModel());
    QCOMPARE(after.count(), before.count() + 1);
    QVERIFY(
        after.last().endsWith(QLatin1String("\texported log to \"") + fileName + QLatin1Char('"')));
    // White is the background of a message line, so success is logged as a message and not as an
    // error.
    QCOMPARE(widget.logListModel()->index(after.count() - 1, 0).data(Qt::BackgroundRole),
        QVariant(QColor(Qt::white)));
}

void TestLog::exportFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path below a regular file cannot be opened, even as root.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString fileName = blocker + QStringLiteral("/log.txt");

    LogWidget widget;
    QVERIFY(!widget.exportLogToFile(fileName));
    QStringList texts = displayTexts(*widget.logListModel());
    // Four banner rows plus one line that reports the failure.
    QCOMPARE(texts.count(), 5);
    QVERIFY(texts.last().endsWith(
        QLatin1String("\tcould not open file \"") + fileName + QLatin1Char('"')));
    // This is the background of an error line, so the failure stays visible under the errors check
    // box.
    QCOMPARE(
        widget.logListModel()->index(4, 0).data(Qt::BackgroundRole), QVariant(QColor(204, 0, 0)));

    // An empty file name takes the same way as a path that cannot be opened: the call returns
    // false and one more error line is added, with nothing between the quotes.
    QVERIFY(!widget.exportLogToFile(QString()));
    texts = displayTexts(*widget.logListModel());
    QCOMPARE(texts.count(), 6);
    QVERIFY(texts.last().endsWith(QLatin1String("\tcould not open file \"\"")));
}

void TestLog::scrollFollowsOnlyAtBottom()
{
    LogWidget widget;
    // The window is kept low so that fifty lines are more than it can show and the scroll bar gets
    // a range.
    widget.resize(400, 150);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    auto *view = widget.findChild<QListView *>(QStringLiteral("listView_log"));
    QScrollBar *scrollBar = view->verticalScrollBar();

    for (int i = 0; i < 50; ++i)
        widget.appendLogItem(LogListModel::Message, QStringLiteral("line %1").arg(i));
    // The range has to be awaited first. Before the layout, value and maximum are both 0, and the
    // comparison on the next line would pass without any scrolling.
    QTRY_VERIFY_WITH_TIMEOUT(scrollBar->maximum() > 0, HangGuard::ms);
    QTRY_COMPARE_WITH_TIMEOUT(scrollBar->value(), scrollBar->maximum(), HangGuard::ms);

    // Leaving the bottom must stop the view from following. The next line may extend the range but
    // must not move the bar.
    scrollBar->setValue(0);
    const int maximumBefore = scrollBar->maximum();
    widget.appendLogItem(LogListModel::Message, QStringLiteral("while scrolled up"));
    // Once the view has taken the line in, a follow would have moved the bar.
    QTRY_VERIFY_WITH_TIMEOUT(scrollBar->maximum() > maximumBefore, HangGuard::ms);
    // Gives a follow that is still waiting in the event loop the chance to run, so that the check
    // for 0 would notice it.
    QCoreApplication::processEvents();
    QCOMPARE(scrollBar->value(), 0);

    // Back at the end, the view has to follow again without any other action, which the five
    // further lines show.
    scrollBar->setValue(scrollBar->maximum());
    const int oldMaximum = scrollBar->maximum();
    for (int i = 0; i < 5; ++i)
        widget.appendLogItem(LogListModel::Message, QStringLiteral("more %1").arg(i));
    QTRY_VERIFY_WITH_TIMEOUT(scrollBar->maximum() > oldMaximum, HangGuard::ms);
    QTRY_COMPARE_WITH_TIMEOUT(scrollBar->value(), scrollBar->maximum(), HangGuard::ms);
}

void TestLog::followsAgainAfterAnInterlude_data()
{
    QTest::addColumn<QString>("interlude");
    QTest::addColumn<bool>("queued"); // the later lines come queued, as a worker's do

    // Five interludes, each with direct and with queued lines, make ten rows. The text in the
    // first column picks the branch in the test below.
    for (const char *interlude : { "export", "failed export", "filter", "filter twice", "clear" }) {
        QTest::newRow(interlude) << QString::fromLatin1(interlude) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, queued").arg(interlude)))
            << QString::fromLatin1(interlude) << true;
    }
}

// A view at the end before new lines arrive shows the last of them, whatever came in between.
void TestLog::followsAgainAfterAnInterlude()
{
    QFETCH(QString, interlude);
    QFETCH(bool, queued);

    LogWidget widget;
    widget.resize(400, 150);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    auto *view = widget.findChild<QListView *>(QStringLiteral("listView_log"));
    QScrollBar *scrollBar = view->verticalScrollBar();
    for (int i = 0; i < 50; ++i)
        widget.appendLogItem(LogListModel::Message, QStringLiteral("line %1").arg(i));
    QTRY_VERIFY_WITH_TIMEOUT(scrollBar->maximum() > 0, HangGuard::ms);
    QTRY_COMPARE_WITH_TIMEOUT(scrollBar->value(), scrollBar->maximum(), HangGuard::ms);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Looks the child up as QAbstractButton, which covers the check boxes as well as the clear
    // button.
    const auto click = [&widget](const char *name) {
        QTest::mouseClick(widget.findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
    };
    if (interlude == QLatin1String("export")) {
        QVERIFY(widget.exportLogToFile(dir.filePath(QStringLiteral("log.txt"))));
    } else if (interlude == QLatin1String("failed export")) {
        QVERIFY(!widget.exportLogToFile(QString()));
    } else if (interlude == QLatin1String("filter")) {
        // No error line exists at this point, so the filter is applied anew without a change in
        // the visible rows.
        click("checkBox_errors");
    } else if (interlude == QLatin1String("filter twice")) {
        // The messages go and come back: the range shrinks, then grows again.
        click("checkBox_messages");
        // Lets the view take in the shorter range before the messages return. Without this pause
        // both changes could reach the layout together and the shrinking would go untested.
        QCoreApplication::processEvents();
        click("checkBox_messages");
    } else {
        // Clearing leaves just the four banner rows, so the view has to follow again from a list
        // far shorter than before.
        click("pushButton_clear");
    }
    // The interlude's own lines and layout settle first.
    QCoreApplication::processEvents();

    // Process lines are used because no check box filters them. They stay visible after each
    // interlude, also with the errors box unticked.
    for (int i = 0; i < 30; ++i) {
        const QString text = QStringLiteral("after %1").arg(i);
        if (queued)
            widget.queueLogItem(LogListModel::Process, text);
        else
            widget.appendLogItem(LogListModel::Process, text);
    }
    const QAbstractItemModel *shown = view->model();
    // After a clear there are 4 + 30 = 34 rows, so a count above 30 holds in that shortest case
    // too. The ending of the last row is what shows that the final line has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(shown->rowCount() > 30
            && shown->index(shown->rowCount() - 1, 0)
                   .data()
                   .toString()
                   .endsWith(QLatin1String("\tafter 29")),
        HangGuard::ms);
    // Looks at the rectangle of the last row and not at the scroll bar, so the test passes only
    // when the line is really inside the visible area. The bar's position is just reported on
    // failure.
    QTRY_VERIFY2_WITH_TIMEOUT(
        view->viewport()->rect().contains(view->visualRect(shown->index(shown->rowCount() - 1, 0))),
        qPrintable(
            QStringLiteral("bar at %1 of %2").arg(scrollBar->value()).arg(scrollBar->maximum())),
        HangGuard::ms);
}

void TestLog::queuedLinesArriveTogetherAndInOrder()
{
    LogWidget widget;
    // The pointer is kept because calling logListModel() again would take in the queue. Polling
    // through the saved pointer leaves that work to the timer.
    LogListModel *model = widget.logListModel();
    QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000; ++i)
        widget.queueLogItem(LogListModel::Warning, QStringLiteral("w%1").arg(i));
    // Nothing reaches the model until the short timer flushes the lot in one insertion.
    QCOMPARE(model->rowCount(), 4);
    // Four banner rows plus the thousand queued lines.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1004, HangGuard::ms);
    QCOMPARE(insertions.count(), 1);
    // The arguments of rowsInserted are the parent, the first row and the last row. A thousand
    // rows starting at 4 end at 1003.
    QCOMPARE(insertions.at(0).at(1).toInt(), 4);
    QCOMPARE(insertions.at(0).at(2).toInt(), 1003);
    QVERIFY(model->index(4).data().toString().endsWith(QLatin1String("\tw0")));
    QVERIFY(model->index(1003).data().toString().endsWith(QLatin1String("\tw999")));
    // The type must travel through the queue with the text; this is the warning background.
    QCOMPARE(model->index(4).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 153, 0));

    // A line added directly comes after those still queued, as it came after them; with none
    // queued it is in the model at once.
    widget.queueLogItem(LogListModel::Message, QStringLiteral("queued"));
    widget.appendLogItem(LogListModel::Process, QStringLiteral("direct"));
    QCOMPARE(widget.logListModel()->rowCount(), 1006);
    QVERIFY(model->index(1004).data().toString().endsWith(QLatin1String("\tqueued")));
    QVERIFY(model->index(1005).data().toString().endsWith(QLatin1String("\tdirect")));

    widget.appendLogItem(LogListModel::Process, QStringLiteral("at once"));
    // Asked through the saved pointer, so the line must have been added by appendLogItem itself
    // and not by the widget's accessor.
    QCOMPARE(model->rowCount(), 1007);
    QVERIFY(model->index(1006).data().toString().endsWith(QLatin1String("\tat once")));

    // Reading the model through the widget, or exporting, takes the queue in first.
    widget.queueLogItem(LogListModel::Error, QStringLiteral("last"));
    QCOMPARE(widget.logListModel()->rowCount(), 1008);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    widget.queueLogItem(LogListModel::Error, QStringLiteral("exported"));
    QVERIFY(widget.exportLogToFile(dir.filePath(QStringLiteral("log.txt"))));
    QFile file(dir.filePath(QStringLiteral("log.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The file ends in a newline, so the split leaves an empty last element and the last written
    // line is the one before it.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVERIFY(lines.at(lines.size() - 2).endsWith(QLatin1String("\texported")));
}

void TestLog::largeQueueGoesInBoundedInsertions()
{
    LogWidget widget;
    LogListModel *model = widget.logListModel();
    QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
    // Large enough that the queue has to be split. A single insertion of this size would be one
    // long step for the proxy and the view.
    const int lines = 25000;
    for (int i = 0; i < lines; ++i)
        widget.queueLogItem(LogListModel::Warning, QString::number(i));
    // A direct line must wait its turn behind a queue that takes several insertions, so it is
    // expected at the very end.
    widget.appendLogItem(LogListModel::Process, QStringLiteral("stop"));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 4 + lines + 1, HangGuard::ms);
    // Several insertions, none of them the whole queue, in order.
    QVERIFY(insertions.count() > 1);
    // Both row numbers are inclusive, so last - first + 1 is the size of one insertion.
    for (const QList<QVariant> &insertion : insertions)
        QVERIFY(insertion.at(2).toInt() - insertion.at(1).toInt() + 1 < lines);
    QVERIFY(model->index(4).data().toString().endsWith(QLatin1String("\t0")));
    // The last queued line is at 3 + 25000 = 25003, and the direct line follows at 25004.
    QVERIFY(model->index(3 + lines).data().toString().endsWith(QLatin1String("\t24999")));
    QVERIFY(model->index(4 + lines).data().toString().endsWith(QLatin1String("\tstop")));
}

void TestLog::queuedLinesFollowTheViewOnlyAtBottom()
{
    LogWidget widget;
    widget.resize(400, 150);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    auto *view = widget.findChild<QListView *>(QStringLiteral("listView_log"));
    QScrollBar *scrollBar = view->verticalScrollBar();

    // A new view with nothing to scroll counts as being at its end, so the first batch must
    // already pull it down.
    for (int i = 0; i < 200; ++i)
        widget.queueLogItem(LogListModel::Warning, QStringLiteral("line %1").arg(i));
    QTRY_VERIFY_WITH_TIMEOUT(scrollBar->maximum() > 0, HangGuard::ms);
    QTRY_COMPARE_WITH_TIMEOUT(scrollBar->value(), scrollBar->maximum(), HangGuard::ms);

    scrollBar->setValue(0);
    const int maximumBefore = scrollBar->maximum();
    for (int i = 0; i < 50; ++i)
        widget.queueLogItem(LogListModel::Warning, QStringLiteral("scrolled up %1").arg(i));
    QTRY_VERIFY_WITH_TIMEOUT(scrollBar->maximum() > maximumBefore, HangGuard::ms);
    // A batch could still ask for a scroll after the range has grown. Processing events first
    // makes the check for 0 catch that.
    QCoreApplication::processEvents();
    QCOMPARE(scrollBar->value(), 0);
}

void TestLog::clearDropsQueuedLines()
{
    LogWidget widget;
    widget.queueLogItem(LogListModel::Warning, QStringLiteral("before clear"));
    QTest::mouseClick(
        widget.findChild<QPushButton *>(QStringLiteral("pushButton_clear")), Qt::LeftButton);
    // Gives the flush timer time to fire. The accessor on the next line takes in the queue as
    // well, so a line that survived the clear would show up either way.
    QTest::qWait(200);
    QCOMPARE(displayTexts(*widget.logListModel()), banner);
}

namespace {

// Emits a given number of warnings without a pause, numbered from 0, so that the receiver can
// check both their count and their order.
class FloodWorker : public BaseWorkerClass
{
public:
    explicit FloodWorker(int lines)
        : BaseWorkerClass(nullptr)
        , d_lines(lines)
    {
    }
    void doWork() override
    {
        emit processStarted(QStringLiteral("flood"));
        for (int i = 0; i < d_lines; ++i)
            emit appendLogItem(LogListModel::Warning, QString::number(i));
        // Ends the event loop of the thread that runs the work. The test waits for the controller
        // to report that no process is running.
        QThread::currentThread()->quit();
    }

private:
    int d_lines;
};

} // namespace

void TestLog::workerFloodReachesTheLogInFewInsertions()
{
    // Arguments that cross threads in a queued connection are copied through the meta-type system,
    // so the type must be registered under the name used in the signal. Otherwise Qt drops the
    // call with a warning.
    qRegisterMetaType<LogListModel::Type>("LogListModel::Type");
    const int lines = 20000;
    ProcessControler controller;
    LogWidget widget;
    // The lines go to the queueing slot. With appendLogItem as the target, each one would be a
    // separate insertion.
    QObject::connect(
        &controller, &ProcessControler::appendLogItem, &widget, &LogWidget::queueLogItem);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    QSignalSpy insertions(widget.logListModel(), &QAbstractItemModel::rowsInserted);
    controller.startProcess(new FloodWorker(lines));
    QTRY_VERIFY_WITH_TIMEOUT(!controller.processRunning(), HangGuard::ms);
    // The accessor takes in what is still queued, so the count on the next line can be exact
    // without waiting for another flush.
    LogListModel *model = widget.logListModel();
    QCOMPARE(model->rowCount(), 4 + lines);
    // Gathers the result in one flag, so that twenty thousand rows lead to one check. Each text
    // after the tab must equal its number in the sequence.
    bool inOrder = true;
    for (int i = 0; i < lines; ++i)
        inOrder = inOrder && model->index(4 + i).data().toString().section('\t', 1) == QString::number(i);
    QVERIFY(inOrder);
    // One insertion per line made the log quadratic in the proxy and the view; batches keep it
    // to a handful per flush interval, whatever the machine's speed.
    QVERIFY2(insertions.count() < lines / 20, qPrintable(QString::number(insertions.count())));
}

// A line of ten million characters held the window for about 24 s while the view laid it out.
void TestLog::longLineIsShownInPartAndExportedWhole()
{
    LogWidget widget;
    widget.resize(800, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    // The prefix has 10 characters, which with the ten million makes the 10000010 that the
    // shortened line reports below.
    const QString message = QStringLiteral("at line 2 ") + QString(10000000, QLatin1Char('x'));

    const double start = threadSeconds();
    widget.appendLogItem(LogListModel::Warning, message);
    // Runs the layout work that the insertion has posted, so that it falls inside the measured
    // span.
    QCoreApplication::processEvents();
    // Lays out and paints the view with the line in it.
    const QPixmap painted = widget.grab();
    const double spent = threadSeconds() - start;
    QVERIFY(!painted.isNull());
    // A deadline against a hang, far above what showing the line takes.
    QVERIFY2(spent < 3.0 * sanitizerSlowdown(), qPrintable(QString::number(spent)));

    LogListModel *model = widget.logListModel();
    const QModelIndex index = model->index(model->rowCount() - 1, 0);
    // The view gets the first 1000 characters of the message, an ellipsis and a note with the full
    // length. The stamp before the tab is not part of that bound.
    QCOMPARE(index.data().toString().section(QLatin1Char('\t'), 1),
        message.left(1000) + QChar(0x2026)
            + QStringLiteral(" (10000010 characters; the export holds the whole line)"));
    // The stamp is taken from the shown row because the exported line must carry the same one.
    const QString stamp = index.data().toString().section(QLatin1Char('\t'), 0, 0);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(widget.exportLogToFile(fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList written = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The list is searched for an element equal to the whole line, so a shortened message in the
    // file would not match.
    QVERIFY(written.contains(stamp + QLatin1Char('\t') + message));
}

void TestLog::cutKeepsACharacterWhole_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // U+1F600 is a surrogate pair of two UTF-16 units; the bound is 1000 units.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString tail = QString(10, QLatin1Char('b'));
    // The number counts the UTF-16 units of the full message, in which the face takes two: 999 + 2
    // + 10 = 1011 in the first case and 998 + 2 + 10 = 1010 in the second.
    const QString note = QStringLiteral(" (%1 characters; the export holds the whole line)");
    // Units 999 and 1000 are the pair: the cut falls inside it and drops it whole.
    QTest::newRow("pair across the bound")
        << QString(999, QLatin1Char('a')) + face + tail
        << QString(999, QLatin1Char('a')) + QChar(0x2026) + note.arg(1011);
    // Units 998 and 999: the pair ends at the bound and stays.
    QTest::newRow("pair ending at the bound")
        << QString(998, QLatin1Char('a')) + face + tail
        << QString(998, QLatin1Char('a')) + face + QChar(0x2026) + note.arg(1010);
}

void TestLog::cutKeepsACharacterWhole()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    LogListModel model;
    model.appendLogItem(LogListModel::Warning, message);
    const QString text = model.index(model.rowCount() - 1, 0).data().toString();
    // Everything after the first tab is compared, so half a surrogate pair left before the
    // ellipsis would fail the test.
    QCOMPARE(text.section(QLatin1Char('\t'), 1), shown);
}

// Supplies main() with the application object that the widgets need. The class is declared in a
// source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestLog)
#include "tst_log.moc"
