/*
 * Lets a test inspect the log lines and tables an engine has produced. The table() overloads bring
 * their cells to rows of doubles and hand them to keep(), which stores them and decides whether
 * the table is accepted. The title is the key of both maps, so a repeated title replaces the
 * earlier table while titles lists it twice.
 */
#ifndef RECORDINGENGINEOUTPUT_H
#define RECORDINGENGINEOUTPUT_H

// An engine's output kept in memory, in the order it came: no worker, thread or widget.

#include "engineoutput.h"
#include "tablecellsource.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class RecordingEngineOutput : public EngineOutput
{
public:
    using Rows = QVector<QVector<double>>;

    void log(LogListModel::Type type, const QString &text) override
    {
        lines.append(QString::number(int(type)) + QLatin1Char('|') + text);
    }

    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        const QVector<QVector<QVariant>> &values) override
    {
        Rows rows;
        for (const QVector<QVariant> &row : values) {
            QVector<double> numbers;
            // Text that does not read as a number is stored as 0.
            for (const QVariant &value : row)
                numbers.append(value.toDouble());
            rows.append(numbers);
        }
        return keep(title, columnLabels, rowLabels, rows);
    }

    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        const QVector<QVector<double>> &values) override
    {
        return keep(title, columnLabels, rowLabels, values);
    }

    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        QVector<QVector<double>> &&values) override
    {
        // Nothing is moved here: keep() takes a const reference, and storing the rows shares their
        // data.
        return keep(title, columnLabels, rowLabels, values);
    }

    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        std::shared_ptr<const TableCellSource> cells) override
    {
        Rows rows(cells->rowCount(), QVector<double>(cells->columnCount()));
        // The rows already have their full width, because values() is given a bare pointer to
        // write through.
        for (int r = 0; r < rows.size(); ++r)
            cells->values(r, 0, cells->columnCount(), rows[r].data());
        return keep(title, columnLabels, rowLabels, rows);
    }

    QStringList lines;
    QStringList titles;
    QMap<QString, Rows> tables;
    QMap<QString, QPair<QStringList, QStringList>> labels; // title -> (columns, rows)
    // Tables after this many are refused, as a failed export would be.
    int tablesKept = -1;

private:
    bool keep(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        const Rows &rows)
    {
        // The title is noted even if the table is refused. With tablesKept = 2 a third title is
        // listed but returns false; a negative value sets no limit.
        titles.append(title);
        if (tablesKept >= 0 && tables.size() >= tablesKept)
            return false;
        tables.insert(title, rows);
        labels.insert(title, { columnLabels, rowLabels });
        return true;
    }
};

#endif // RECORDINGENGINEOUTPUT_H
