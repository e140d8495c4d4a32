/*
 * Keeps the log's lines in order of arrival as a flat list and hands views their text and colours
 * by type. Every line is stored whatever the show flags say: the flags only decide the answer of
 * show(), which a filtering proxy can ask row by row, and changing one resets the model so that
 * the question is asked again. Lines come in singly or as a batch, and clearing starts the list
 * afresh with the banner.
 */
#include "loglistmodel.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>

LogListModel::LogListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    setStandardMessage();
}

// Appends and does not replace, so clear() empties the list before calling it.
void LogListModel::setStandardMessage()
{
    const QStringList banner { QCoreApplication::applicationName(),
        QStringLiteral("Last modified on ") + QCoreApplication::applicationVersion(),
        QStringLiteral("Developed by ") + QCoreApplication::organizationName(), QString() };
    // The last row is inclusive: four banner lines added to an empty list are announced as rows 0
    // to 3.
    beginInsertRows(QModelIndex(), d_logItems.count(), d_logItems.count() + banner.count() - 1);
    for (const QString &line : banner)
        d_logItems.append({ QString(), Plain, line });
    endInsertRows();
}

bool LogListModel::showType(LogListModel::Type type) const
{
    // Only three types can be hidden; Parameter, Plain and Process lines are shown whatever the
    // flags.
    switch (type) {
    case Message:
        return d_showMessage;
    case Warning:
        return d_showWarning;
    case Error:
        return d_showError;
    default:
        return true;
    }
}

bool LogListModel::show(int index) const
{
    if (index < 0 || index >= d_logItems.count())
        return false;
    return showType(d_logItems.at(index).type);
}

int LogListModel::rowCount(const QModelIndex &parent) const
{
    // The list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : d_logItems.count();
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= d_logItems.count())
        return QVariant();
    const LogItem &item = d_logItems.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shownText(item, shownLengthBound);
    case WholeTextRole:
        return shownText(item, -1);
    case Qt::BackgroundRole:
        switch (item.type) {
        case Message:
            return QColor(Qt::white);
        case Warning:
            return QColor(255, 153, 0);
        case Error:
            return QColor(204, 0, 0);
        case Process:
            return QColor(102, 179, 255);
        default:
            return QVariant();
        }
    case Qt::ForegroundRole:
        switch (item.type) {
        case Error:
        case Process:
            return QColor(Qt::white);
        case Parameter:
            return QColor(Qt::lightGray);
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

QString LogListModel::shownText(const LogItem &item, int bound)
{
    const QString &message = item.message;
    const QString stamp = item.type == Plain ? QString() : item.timeStamp + QLatin1Char('\t');
    if (bound < 0 || message.size() <= bound)
        return stamp + message;
    // Cutting between the halves of a surrogate pair would leave a broken character, so with a
    // bound of 1000 such a message keeps 999 units. The bound must be at least 1 here, as the
    // character before it is read.
    const int kept = message.at(bound - 1).isHighSurrogate() ? bound - 1 : bound;
    return stamp + message.leftRef(kept) + QChar(0x2026)
        + QStringLiteral(" (%1 characters; the export holds the whole line)").arg(message.size());
}

QString LogListModel::currentTimeStamp()
{
    // The text changes once a second; formatting a local time for every line of a flood of
    // warnings would cost more than adding the line.
    thread_local qint64 second = -1;
    // One copy per thread, so callers on different threads share nothing and need no lock.
    thread_local QString stamp;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Rounds down before 1970 too: -1 ms gives second -1, where plain division would give 0.
    const qint64 thisSecond = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (thisSecond != second) {
        second = thisSecond;
        stamp = QDateTime::fromMSecsSinceEpoch(thisSecond * 1000)
                    .toString(QStringLiteral("d MMM yyyy - hh:mm:ss"));
    }
    return stamp;
}

void LogListModel::appendLogItem(LogListModel::Type type, const QString &text)
{
    beginInsertRows(QModelIndex(), d_logItems.count(), d_logItems.count());
    d_logItems.append({ currentTimeStamp(), type, text });
    endInsertRows();
}

void LogListModel::appendLogItems(const QVector<LogItem> &items)
{
    // An empty batch would announce a last row before the first, which beginInsertRows does not
    // allow.
    if (items.isEmpty())
        return;
    beginInsertRows(QModelIndex(), d_logItems.count(), d_logItems.count() + items.count() - 1);
    d_logItems.reserve(d_logItems.count() + items.count());
    for (const LogItem &item : items)
        d_logItems.append(item);
    endInsertRows();
}

void LogListModel::clear()
{
    beginResetModel();
    d_logItems.clear();
    // The reset ends before the banner is added, because that insertion announces itself and must
    // not nest in it.
    endResetModel();
    setStandardMessage();
}

void LogListModel::setShowError(bool show)
{
    // No line changes, but the reset makes an attached proxy filter all rows anew.
    beginResetModel();
    d_showError = show;
    endResetModel();
}

void LogListModel::setShowWarning(bool show)
{
    beginResetModel();
    d_showWarning = show;
    endResetModel();
}

void LogListModel::setShowMessage(bool show)
{
    beginResetModel();
    d_showMessage = show;
    endResetModel();
}
