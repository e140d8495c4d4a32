#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "pairofqstringlistandintlist.h"
#include "projectsandresultsoverviewwidget.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStart();
    void selectionRetitlesCloseAndSwitchesActions();
    void closeAndCloseAll();
    void settingsRoundTrip();
    void recentlyOpenedOnlyAsPair();
    void registration();

private:
    QTemporaryDir d_settingsDir;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindow::init()
{
    QSettings().clear();
}

void TestMainWindow::firstStart()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvala 5"));
    QCOMPARE(window.size(), QSize(911, 590));
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget_mainWindowBottom"));
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Progress"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Log"));

    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    QVERIFY(overview);
    QCOMPARE(overview->projectList().numberOfProjects(), 1);
    QVERIFY(overview->currentProject());
    QCOMPARE(overview->currentProject()->name(), QStringLiteral("New project"));
    QCOMPARE(overview->currentProject()->numberOfDatasets(), 0);

    auto *close = window.findChild<QAction *>(QStringLiteral("actionClose"));
    QCOMPARE(close->text(), QStringLiteral("Close project \"New project\""));

    auto *recent = window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"));
    QVERIFY(recent);
    QStringList visible;
    for (QAction *action : recent->actions())
        if (action->isVisible())
            visible << (action->isSeparator() ? QStringLiteral("|") : action->text());
    QCOMPARE(
        visible, QStringList({ QStringLiteral("|"), QStringLiteral("Clear recent projects") }));
}

void TestMainWindow::selectionRetitlesCloseAndSwitchesActions()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto enabled = [&window](const char *name) {
        return window.findChild<QAction *>(QLatin1String(name))->isEnabled();
    };
    // Project column of the enabling table.
    QVERIFY(enabled("actionSave"));
    QVERIFY(!enabled("actionTranspose"));
    QVERIFY(!enabled("actionRow_annotations"));

    QVERIFY(QMetaObject::invokeMethod(overview, "removeAll"));
    auto *close = window.findChild<QAction *>(QStringLiteral("actionClose"));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(!close->isEnabled());
    QVERIFY(!enabled("actionSave"));
    QVERIFY(enabled("actionOpen"));
    QVERIFY(enabled("actionData_matrix_from_a_single_file"));
    for (const char *always :
        { "actionClose_all", "actionMerge_datasets", "actionCalculate_distance_matrix",
            "actionGene_set_enrichment_analysis", "actionCreate_MD5_hash_sum_for_files" })
        QVERIFY2(enabled(always), always);
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvala 5"));
}

void TestMainWindow::closeAndCloseAll()
{
    MainWindow window;
    window.show();
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    window.findChild<QAction *>(QStringLiteral("actionClose"))->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(overview->projectList().numberOfProjects(), 0);
    QCOMPARE(overview->currentSelectedItemType(), int(ProjectsAndResultsOverviewWidget::None_));
    QVERIFY(!overview->currentProject());

    QVERIFY(QMetaObject::invokeMethod(overview, "addProject", Q_ARG(Project *, new Project)));
    QVERIFY(QMetaObject::invokeMethod(overview, "addProject", Q_ARG(Project *, new Project)));
    QCOMPARE(overview->projectList().numberOfProjects(), 2);
    window.findChild<QAction *>(QStringLiteral("actionClose_all"))->trigger();
    QCOMPARE(overview->projectList().numberOfProjects(), 0);
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("actionClose"))->text(),
        QStringLiteral("Close"));
}

void TestMainWindow::settingsRoundTrip()
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("p.pfile"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    {
        MainWindow window;
        window.findChild<QTabWidget *>(QStringLiteral("tabWidget_mainWindowBottom"))
            ->setCurrentIndex(1);
        QVERIFY(QMetaObject::invokeMethod(&window, "addToRecentlyOpenedFiles",
            Q_ARG(QString, QStringLiteral("P")), Q_ARG(QString, path)));
        QVERIFY(QMetaObject::invokeMethod(&window, "addToRecentlyOpenedFiles",
            Q_ARG(QString, QStringLiteral("P")), Q_ARG(QString, path)));
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("mainWindow"));
    QCOMPARE(settings.allKeys().size(), 7);
    for (const char *key : { "state", "geometry", "splitter_horizontal/state",
             "splitter_vertical/state", "tabWidget_mainWindowBottom/currentIndex",
             "nameOfRecentlyOpenedFiles", "pathOfRecentlyOpenedFiles" })
        QVERIFY2(settings.contains(QLatin1String(key)), key);
    QCOMPARE(settings.value(QStringLiteral("pathOfRecentlyOpenedFiles")).toStringList(),
        QStringList(path));
    settings.endGroup();

    MainWindow window;
    QCOMPARE(window.findChild<QTabWidget *>(QStringLiteral("tabWidget_mainWindowBottom"))
                 ->currentIndex(),
        1);
    QStringList shown;
    for (QAction *action :
        window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"))->actions())
        if (action->isVisible() && !action->isSeparator())
            shown << action->text();
    QCOMPARE(shown,
        QStringList({ QStringLiteral("\"P\" - \"%1\"").arg(path),
            QStringLiteral("Clear recent projects") }));
}

void TestMainWindow::recentlyOpenedOnlyAsPair()
{
    QSettings().setValue(
        QStringLiteral("mainWindow/nameOfRecentlyOpenedFiles"), QStringList(QStringLiteral("A")));
    MainWindow window;
    int shown = 0;
    for (QAction *action :
        window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"))->actions())
        shown += action->isVisible() && !action->isSeparator() ? 1 : 0;
    QCOMPARE(shown, 1); // only "Clear recent projects"
}

void TestMainWindow::registration()
{
    for (const char *name :
        { "BaseMatrix::Orientation", "LogListModel::Type", "QAbstractSeries::SeriesType" })
        QVERIFY2(QMetaType::type(name) != 0, name);
    QCOMPARE(QMetaType::type("Vector::double"), qMetaTypeId<QVector<double>>());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pair.ini"));
    const PairOfQStringListAndIntList pair(
        QStringList({ QStringLiteral("a"), QStringLiteral("b") }), QList<int>({ 3, 1 }));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("pair"), QVariant::fromValue(pair));
    }
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("pair")).value<PairOfQStringListAndIntList>(), pair);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
