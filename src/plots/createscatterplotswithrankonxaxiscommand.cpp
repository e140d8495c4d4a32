#include "plotcommands.h"

#include "createscatterplotswithrankonxaxisdialog.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"

#include <QStatusBar>

namespace PlotCommands {

bool createScatterPlotsWithRankOnXAxis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(QStringLiteral("could not create scatter plots with ranke on "
                                                  "x-axis, no dataset selected"),
                5000);
        return false;
    }
    CreateScatterPlotsWithRankOnXAxisDialog dialog(parent,
        QStringLiteral("Create scatter plots with rank on x-axis"),
        QStringLiteral("createScatterPlotsWithRankOnXAxisDialog"), dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new CreateScatterPlotsWithRankOnXAxisWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace PlotCommands
