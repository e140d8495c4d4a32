#ifndef MATRIXSORTFILTERPROXYMODEL_H
#define MATRIXSORTFILTERPROXYMODEL_H

#include <QSortFilterProxyModel>

// Hides the identifiers that are not selected when asked to; the flag takes effect at the
// source model's next reset.
class MatrixSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MatrixSortFilterProxyModel(QObject *parent = nullptr);

    bool showSelectedOnly() const;

public slots:
    void setShowSelectedOnly(bool showSelectedOnly);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    bool d_showSelectedOnly = false;
};

#endif // MATRIXSORTFILTERPROXYMODEL_H
