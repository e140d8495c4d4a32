#ifndef TRANSFORMFUNCTIONLIST_H
#define TRANSFORMFUNCTIONLIST_H

#include <QList>
#include <QStringList>

namespace TransformSequenceUtils {

class TransformFunction;

// One instance of each of the eighteen transforms, in menu order; users index it directly.
class TransformFunctionList
{
public:
    TransformFunctionList();
    ~TransformFunctionList();

    TransformFunctionList(const TransformFunctionList &) = delete;
    TransformFunctionList &operator=(const TransformFunctionList &) = delete;

    QStringList functionDescriptions() const;

    QList<TransformFunction *> d_transformFunctions;
};

} // namespace TransformSequenceUtils

#endif // TRANSFORMFUNCTIONLIST_H
