#ifndef PROGRESSWIDGET_H
#define PROGRESSWIDGET_H

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QWidget>

#include "loglistmodel.h"

class QLabel;
class QProgressBar;
class QSplitter;
class Ui_ProgressWidget;

class ProgressWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressWidget(QWidget *parent = nullptr);
    ~ProgressWidget() override;

    // The column widths and the thread count, written as the panel goes and before a forced end.
    void writeSettings() const;

    static QString secondsToTimeString(qint64 seconds);

    void setVisibility(int index, bool visible);
    int numberOfProgressRows() const;

    // The once-a-second refresh, as of the given moment.
    void refresh(const QDateTime &now);

public slots:
    void startProcess(const QString &processTitle);
    void startProgress(int index, const QString &progressTitle, const double &minimumValue,
        const double &maximumValue);
    void stopProcess();
    void stopProgress(int index);
    void updateProgress(int index, const double &value);

signals:
    void appendLogItem(LogListModel::Type type, const QString &text);
    void cancelWorkerThread();

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void maximumThreadCountChanged(int count);

private:
    bool isValidIndex(int index) const;
    int numberOfRefreshedRows() const;
    void setUpColumns();
    void restoreColumns(QSplitter *splitter, const QByteArray &state);
    static bool fitsMinimumWidths(QSplitter *splitter, const QByteArray &state);

    Ui_ProgressWidget *ui;
    QList<QLabel *> d_progressLabels;
    QList<QProgressBar *> d_progressBars;
    QList<QLabel *> d_etaLabels;
    QList<QDateTime> d_progressStartTimes;
    QList<QDateTime> d_etaTimes;
    QList<qint64> d_etaSeconds;
    QList<QPair<double, double>> d_progressRanges;
    QList<double> d_progressValues;
    QDateTime d_processStartTime;
    // The stop line's time: the refresh timer cannot fire while the GUI thread is busy, and the
    // wall clock may jump.
    QElapsedTimer d_processClock;
    int d_timerId = 0;
};

#endif // PROGRESSWIDGET_H
