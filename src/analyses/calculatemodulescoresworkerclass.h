#ifndef CALCULATEMODULESCORESWORKERCLASS_H
#define CALCULATEMODULESCORESWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"
#include "importlinereader.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class BaseDataset;

// Scores each selected variable for each module of a module definition file: the weighted mean
// of the variable's values at the module's members, Σ w·x / Σ |w|.
class CalculateModuleScoresWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QStringList d_annotationLabels;
        QSharedPointer<BaseDataset> d_dataset;
        QString d_exportDirectory;
        QString d_fileDefiningModules;
        QString d_formatOfFileDefiningModules;
        BaseMatrix::Orientation d_orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> d_selectedItemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> d_selectedVariableIdentifiersAndIndexes;
    };

    // The three layouts of a module definition file, in the dialog's order.
    static const QStringList &formatTexts();

    CalculateModuleScoresWorkerClass(QObject *parent, void *parameters);
    ~CalculateModuleScoresWorkerClass() override;

    bool readModules_moduleDefinedByGeneMembershipOnly();
    bool readModules_moduleDefinedByGeneMembershipAndWeight();
    bool readModules_moduleDefinedByWeightAndGeneMembership();

    const QStringList &moduleIdentifiers() const;
    const QVector<QVector<QPair<QString, double>>> &moduleMembersAndWeights() const;

public slots:
    void doWork() override;
    void updateFileProgress();

private:
    enum class Layout { membershipOnly, memberThenWeight, weightThenMember };

    bool checkInputParameters();
    bool readModules(Layout layout);

    Parameters d_parameters;
    QStringList d_moduleIdentifiers;
    QVector<QVector<QPair<QString, double>>> d_moduleMembersAndWeights;
    QFile d_moduleDefinitionFile;
    ImportLineReader d_lineReader;
};

#endif // CALCULATEMODULESCORESWORKERCLASS_H
