#ifndef MATRIXFACTORY_H
#define MATRIXFACTORY_H

#include <QList>

class BaseMatrix;
class QObject;

// Makes the typed matrix for an element type id, as the dataset reader and commands that
// dispatch on metaTypeIdentifier() need it.
class MatrixFactory
{
public:
    // The twelve element type ids in the order of the element table:
    // 33, 36, 2, 3, 4, 5, 38, 6, 37, 7, 10, 1.
    static QList<int> metaTypeIdentifiers();

    // A new empty Matrix<T> for the id, or nullptr for an id outside the table. The caller
    // owns it (or the parent does, when one is given).
    static BaseMatrix *create(int metaTypeIdentifier, QObject *parent = nullptr);
};

#endif // MATRIXFACTORY_H
