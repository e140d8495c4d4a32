/*
 * Enables OK exactly when the reason is empty; a null box or one without an OK button is ignored.
 */
#include "okbuttonrefusal.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace OkButtonRefusal {

void refuse(QDialogButtonBox *buttons, const QString &reason)
{
    QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!ok)
        return;
    ok->setEnabled(reason.isEmpty());
    ok->setToolTip(reason);
}

} // namespace OkButtonRefusal
