#ifndef DATASET_H
#define DATASET_H

#include "basedataset.h"
#include "matrixfactory.h"

#include <QMetaType>
#include <QString>

// A dataset that starts with an empty matrix of element type T. There is none for QChar: such
// datasets come only from records.
template<typename T>
class Dataset : public BaseDataset
{
public:
    explicit Dataset(QObject *parent = nullptr) : BaseDataset(parent)
    {
        // The matrix gets no QObject parent: the dataset's record owns it.
        setBaseMatrix(QSharedPointer<BaseMatrix>(MatrixFactory::create(qMetaTypeId<T>())));
    }
};

extern template class Dataset<short>;
extern template class Dataset<unsigned short>;
extern template class Dataset<int>;
extern template class Dataset<unsigned int>;
extern template class Dataset<long long>;
extern template class Dataset<unsigned long long>;
extern template class Dataset<float>;
extern template class Dataset<double>;
extern template class Dataset<unsigned char>;
extern template class Dataset<QString>;
extern template class Dataset<bool>;

#endif // DATASET_H
