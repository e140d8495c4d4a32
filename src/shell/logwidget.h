#ifndef LOGWIDGET_H
#define LOGWIDGET_H

#include <QTimer>
#include <QVector>
#include <QWidget>

#include "loglistmodel.h"

class LogSortFilterProxyModel;
class Ui_LogWidget;

class LogWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LogWidget(QWidget *parent = nullptr);
    ~LogWidget() override;

    // Which kinds of line are shown, written as the panel goes and before a forced end.
    void writeSettings() const;

    // Writes every line, hidden ones included, and logs the outcome; exportLog() asks for the name.
    bool exportLogToFile(const QString &fileName);

    // The model with every line received so far, queued ones included.
    LogListModel *logListModel();

public slots:
    void appendLogItem(LogListModel::Type type, const QString &text);
    // For the worker's lines, which can come by the ten thousand: they are kept and added to
    // the model together on a short timer, a bounded number at a time. A line given to
    // appendLogItem while some are queued joins the queue behind them.
    void queueLogItem(LogListModel::Type type, const QString &text);
    void flushQueuedLogItems();

private slots:
    void exportLog();

private:
    void flushSomeQueuedLogItems();
    void flushQueuedLogItems(int maximum);

    Ui_LogWidget *ui;
    LogListModel d_logListModel;
    LogSortFilterProxyModel *d_logSortFilterProxyModel;
    QVector<LogListModel::LogItem> d_queuedLogItems;
    QTimer d_flushTimer;
    // Whether the view stands at the end, and so follows the lines that arrive.
    bool d_followsEnd = true;
};

#endif // LOGWIDGET_H
