#ifndef LOGWIDGET_H
#define LOGWIDGET_H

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

    // Writes every line, hidden ones included, and logs the outcome; exportLog() asks for the name.
    bool exportLogToFile(const QString &fileName);

    LogListModel *logListModel();

public slots:
    void appendLogItem(LogListModel::Type type, const QString &text);

private slots:
    void exportLog();

private:
    Ui_LogWidget *ui;
    LogListModel d_logListModel;
    LogSortFilterProxyModel *d_logSortFilterProxyModel;
};

#endif // LOGWIDGET_H
