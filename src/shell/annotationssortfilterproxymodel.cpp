/*
 * Filters the rows of an annotations table by the selection state in its dataset's header. The
 * flag is only stored here, and filterAcceptsRow() reads it whenever Qt evaluates a source row.
 */
#include "annotationssortfilterproxymodel.h"

#include "annotationsmodel.h"

AnnotationsSortFilterProxyModel::AnnotationsSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool AnnotationsSortFilterProxyModel::showSelectedOnly() const
{
    return d_showSelectedOnly;
}

void AnnotationsSortFilterProxyModel::setShowSelectedOnly(bool showSelectedOnly)
{
    d_showSelectedOnly = showSelectedOnly;
}

bool AnnotationsSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!d_showSelectedOnly)
        return true;
    const auto *source = qobject_cast<const AnnotationsModel *>(sourceModel());
    // With another kind of source model, or no dataset, there is no selection to consult, so the
    // row stays visible.
    if (!source || !source->baseDataset())
        return true;
    const Header &header = source->baseDataset()->header(source->orientation());
    // The range check comes first so that isSelected() is not asked about a position outside the
    // header.
    return sourceRow >= 0 && sourceRow < header.count(false) && header.isSelected(sourceRow);
}

bool AnnotationsSortFilterProxyModel::filterAcceptsColumn(int, const QModelIndex &) const
{
    // Annotation labels are never hidden.
    return true;
}
