#ifndef SETMARGINSPARAMETERSTREEWIDGETITEM_H
#define SETMARGINSPARAMETERSTREEWIDGETITEM_H

#include "appearanceeditoritem.h"

#include <QMargins>
#include <QMetaType>

class QSpinBox;

// Qt leaves QMargins unregistered; the change signal carries it.
Q_DECLARE_METATYPE(QMargins)

// Edits a copy of four margins. After every edit it reports all four; it never touches a chart
// object itself.
class SetMarginsParametersTreeWidgetItem : public AppearanceEditorItem
{
    Q_OBJECT

public:
    SetMarginsParametersTreeWidgetItem(
        QTreeWidget *parent, const QString &label, const QMargins &margins);
    SetMarginsParametersTreeWidgetItem(
        QTreeWidgetItem *parent, const QString &label, const QMargins &margins);

    QMargins currentMargins() const;

public slots:
    void setCurrentMargins(QMargins margins);

signals:
    void currentMarginsChanged(QMargins margins);

private slots:
    void setBottomMargin(int bottomMargin);
    void setLeftMargin(int leftMargin);
    void setRightMargin(int rightMargin);
    void setTopMargin(int topMargin);

private:
    void initialize(const QString &label, const QMargins &margins);

    QMargins d_currentMargins;
    QSpinBox *d_leftSpinBox;
    QSpinBox *d_topSpinBox;
    QSpinBox *d_rightSpinBox;
    QSpinBox *d_bottomSpinBox;
};

#endif // SETMARGINSPARAMETERSTREEWIDGETITEM_H
