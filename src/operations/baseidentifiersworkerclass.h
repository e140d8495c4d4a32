#ifndef BASEIDENTIFIERSWORKERCLASS_H
#define BASEIDENTIFIERSWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class BaseDataset;

// The base of the workers that edit chosen identifiers of one dimension of a dataset in place:
// the three fields every such record carries, the parameter lines they log first, the change
// brackets of the matrix and the dimension's annotations, and the rewrite pass of the commands
// that give identifiers a new text.
class BaseIdentifiersWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct CommonParameters
    {
        QSharedPointer<BaseDataset> baseDataset;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> identifiersAndIndexes;
    };

    template <typename Parameters> static CommonParameters commonParameters(const Parameters &p)
    {
        return { p.baseDataset, p.orientation, p.identifiersAndIndexes };
    }

    // The new text of the identifier at the index, or none to keep it (and its annotations).
    using Rule = std::function<std::optional<QString>(const QString &old, int index)>;

    // When the stop request is tested for each identifier: after its annotations are carried
    // over (split, replace) or right after its new text is written (modify).
    enum class StepOrder { StopTestAfterAnnotations, StopTestBeforeAnnotations };

protected:
    BaseIdentifiersWorkerClass(QObject *parent, CommonParameters common);

    // "dataset", "orientation" and, unless switched off, "number of identifiers selected".
    void logCommonParameters(bool withNumberOfIdentifiers = true);

    void emitBeginChange();
    void emitEndChange();

    // Rewrites every chosen index by the rule inside the brackets, carries the annotations over
    // to the new texts and cleans up the annotations of texts the header no longer holds; ends by
    // quitting the thread. A stop request closes the brackets and quits without the clean-up.
    void rewriteIdentifiers(const QString &progressLabel, const Rule &rule, StepOrder order);

    CommonParameters d_common;

private:
    void carryAnnotationsOver(const QString &old, const QString &newText);
};

#endif // BASEIDENTIFIERSWORKERCLASS_H
