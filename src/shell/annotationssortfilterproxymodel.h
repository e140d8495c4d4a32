#ifndef ANNOTATIONSSORTFILTERPROXYMODEL_H
#define ANNOTATIONSSORTFILTERPROXYMODEL_H

#include <QSortFilterProxyModel>

// Hides the identifiers that are not selected when asked to; the flag takes effect at the
// source model's next reset.
class AnnotationsSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AnnotationsSortFilterProxyModel(QObject *parent = nullptr);

    bool showSelectedOnly() const;

public slots:
    void setShowSelectedOnly(bool showSelectedOnly);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    bool d_showSelectedOnly = false;
};

#endif // ANNOTATIONSSORTFILTERPROXYMODEL_H
