/*
 * Makes the program's enums, nested vectors and text blocks known to Qt's run-time type system by
 * name, which has to happen before a queued signal or a stored variant looks one up by that name.
 */
#include "mainwindowmetatypes.h"

#include "basematrix.h"
#include "loglistmodel.h"
#include "pairofqstringlistandintlist.h"

#include <QMetaType>
#include <QTextBlock>
#include <QVector>
#include <QtCharts/QAbstractSeries>

// Has to stand at global scope and ahead of the registration below, which would not compile
// without it.
Q_DECLARE_METATYPE(QTextBlock)

void registerMainWindowMetaTypes()
{
    qRegisterMetaType<LogListModel::Type>("LogListModel::Type");
    qRegisterMetaType<BaseMatrix::Orientation>("BaseMatrix::Orientation");
    // The string is an extra name for the type, matched literally. Vectors of a known element type
    // need no declaration macro, at any depth.
    qRegisterMetaType<QVector<int>>("Vector::int");
    qRegisterMetaType<QVector<unsigned int>>("Vector::uint");
    qRegisterMetaType<QVector<double>>("Vector::double");
    qRegisterMetaType<QVector<QVector<int>>>("VectorOfVector::int");
    qRegisterMetaType<QVector<QVector<unsigned int>>>("VectorOfVector::uint");
    qRegisterMetaType<QVector<QVector<double>>>("VectorOfVector::double");
    qRegisterMetaType<QVector<QVector<QVector<double>>>>("VectorOfVectorOfVector::double");
    qRegisterMetaType<QtCharts::QAbstractSeries::SeriesType>("QAbstractSeries::SeriesType");
    qRegisterMetaType<QTextBlock>("QTextBlock");
    registerPairOfQStringListAndIntList();
}
