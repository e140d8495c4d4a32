#ifndef TABLEFREESPACE_H
#define TABLEFREESPACE_H

#include "exporttofilefunctions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtTest>

// The free space of the file system a table goes to, as a test sets it, and tables whose room
// is counted by hand.
namespace TableFreeSpace {

inline qint64 &freeBytes()
{
    static qint64 bytes = 0;
    return bytes;
}

// Folders, by their clean absolute path, that have room of their own.
inline QHash<QString, qint64> &folderBytes()
{
    static QHash<QString, qint64> bytes;
    return bytes;
}

inline qint64 standIn(const QString &directory)
{
    return folderBytes().value(QDir::cleanPath(directory), freeBytes());
}

// While alive, every table writer sees this many bytes free, or what a folder has of its own.
class StandIn
{
public:
    explicit StandIn(qint64 bytes, const QHash<QString, qint64> &folders = {})
    {
        freeBytes() = bytes;
        folderBytes() = folders;
        ExportToFileFunctions::freeSpaceFunction() = &standIn;
    }
    ~StandIn()
    {
        ExportToFileFunctions::freeSpaceFunction() = &ExportToFileFunctions::systemFreeSpace;
        folderBytes().clear();
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;
};

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Columns "columns", "cells" (one row "r"), "free", "refusal" (what follows the quoted path in
// the error line; empty when the table fits) and "written" (the file's bytes when it fits).
inline void addColumns()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QByteArray>("written");
}

// The cases of a table of doubles alone.
inline void addDoubleCases()
{
    // By hand: "\tA\n" is 3 bytes, "r\t" 2, the longest double text 24 and the line feed 1.
    const QVariantList longest { -2.2250738585072014e-308 };
    QTest::newRow("longest double, exactly room")
        << QStringList { "A" } << longest << qint64(30) << QString()
        << QByteArray("\tA\nr\t-2.2250738585072014e-308\n");
    QTest::newRow("longest double, a byte short")
        << QStringList { "A" } << longest << qint64(29)
        << QStringLiteral(" : it needs up to 30 bytes, its file system has 29 bytes free")
        << QByteArray();
}

// The columns and every case.
inline void addCases()
{
    addColumns();
    addDoubleCases();
    // "\tA\tB\n" 5, "r" 1, two tabs, "abc" 3, an integer at most 20, the line feed: 32.
    const QVariantList textAndInteger { QStringLiteral("abc"), 7 };
    QTest::newRow("text and integer, room for their longest") << QStringList { "A",
        "B" } << textAndInteger << qint64(32) << QString() << QByteArray("\tA\tB\nr\tabc\t7\n");
    QTest::newRow("text and integer, a byte short")
        << QStringList { "A", "B" } << textAndInteger << qint64(31)
        << QStringLiteral(" : it needs up to 32 bytes, its file system has 31 bytes free")
        << QByteArray();
    // "\tA\n" 3, "r\t" 2, "é" at most 4 bytes, the line feed: 10.
    QTest::newRow("text beyond ASCII, a byte short")
        << QStringList { "A" } << QVariantList { QStringLiteral("\u00e9") } << qint64(9)
        << QStringLiteral(" : it needs up to 10 bytes, its file system has 9 bytes free")
        << QByteArray();
}

} // namespace TableFreeSpace

#endif // TABLEFREESPACE_H
