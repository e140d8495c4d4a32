#ifndef LOGLISTMODEL_H
#define LOGLISTMODEL_H

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

class LogListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Type { Message = 0, Warning = 1, Error = 2, Parameter = 3, Plain = 4, Process = 5 };
    Q_ENUM(Type)

    // The whole shown text of a line, for the export; the display role shows a long line in part.
    enum { WholeTextRole = Qt::UserRole };
    // Characters of a message that the display role shows at most: far more than a window's
    // width, and few enough that a line of any length is laid out and painted at once.
    static constexpr int shownLengthBound = 1000;

    struct LogItem
    {
        QString timeStamp;
        LogListModel::Type type;
        QString message;
    };

    explicit LogListModel(QObject *parent = nullptr);

    // The time stamp of a line added now.
    static QString currentTimeStamp();
    // Many lines in one insertion, so that views and proxies update once.
    void appendLogItems(const QVector<LogItem> &items);

    void setStandardMessage();
    bool show(int index) const;
    bool showType(LogListModel::Type type) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void appendLogItem(LogListModel::Type type, const QString &text);
    void clear();
    void setShowError(bool show);
    void setShowWarning(bool show);
    void setShowMessage(bool show);

private:
    // The time stamp, a tab and the message (the message alone for a plain line), the message
    // cut to its first bound characters unless the bound is negative.
    static QString shownText(const LogItem &item, int bound);

    QList<LogItem> d_logItems;
    bool d_showMessage = true;
    bool d_showWarning = true;
    bool d_showError = true;
};

Q_DECLARE_METATYPE(LogListModel::Type)

#endif // LOGLISTMODEL_H
