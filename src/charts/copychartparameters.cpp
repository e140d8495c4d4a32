/*
 * Runs one chart copy through a signal and slot of this same object: the constructor hands the
 * emit of startCopy to GuiThreadHandOff, and finishedCopy marks the end.
 */
#include "copychartparameters.h"

#include "copyparametersettingsfunctions.h"
#include "guithreadhandoff.h"

#include <QtCharts/QChart>

CopyChartParameters::CopyChartParameters(
    QObject *parent, QtCharts::QChart *chartTo, QtCharts::QChart *chartFrom)
    : QObject(parent)
{
    GuiThreadHandOff::moveToGuiThread(this);
    connect(this, &CopyChartParameters::startCopy, this, &CopyChartParameters::_startCopy);
    GuiThreadHandOff::run(this, &CopyChartParameters::finishedCopy,
        [this, chartTo, chartFrom] { emit startCopy(chartTo, chartFrom); });
}

CopyChartParameters::~CopyChartParameters() = default;

void CopyChartParameters::_startCopy(QtCharts::QChart *chartTo, QtCharts::QChart *chartFrom)
{
    // Both pointers are dereferenced here, so neither chart may be null.
    CopyParameterSettingsFunctions::copyParameterSettings(*chartTo, *chartFrom);
    emit finishedCopy();
}
