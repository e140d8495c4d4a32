/*
 * Declares the worker that applies one regular expression and one replacement text to identifiers,
 * with the parameter struct that its dialog fills.
 */
#ifndef MODIFYIDENTIFIERSBASEDONREGEXPWORKERCLASS_H
#define MODIFYIDENTIFIERSBASEDONREGEXPWORKERCLASS_H

#include "baseidentifiersworkerclass.h"

#include <QRegExp>

// Replaces every match of a pattern in each chosen identifier.
class ModifyIdentifiersBasedOnRegExpWorkerClass : public BaseIdentifiersWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        // Empty to delete the matches; \1, \2 and so on stand for captured groups.
        QString stringToReplaceWith;
        QSharedPointer<BaseDataset> baseDataset;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        // Carries pattern, syntax and case sensitivity together.
        QRegExp regExp;
        QPair<QStringList, QList<int>> identifiersAndIndexes;
    };

    // parameters must point to a Parameters of this class; it is copied, not taken over.
    ModifyIdentifiersBasedOnRegExpWorkerClass(QObject *parent, void *parameters);
    ~ModifyIdentifiersBasedOnRegExpWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // MODIFYIDENTIFIERSBASEDONREGEXPWORKERCLASS_H
