#ifndef OKBUTTONREFUSAL_H
#define OKBUTTONREFUSAL_H

#include <QString>

class QDialogButtonBox;

// A dialog whose OK would start nothing useful keeps OK disabled, and its tool tip says why:
// the dialog stays open with every choice made so far.
namespace OkButtonRefusal {

// An empty reason enables OK again and clears its tool tip.
void refuse(QDialogButtonBox *buttons, const QString &reason);

} // namespace OkButtonRefusal

#endif // OKBUTTONREFUSAL_H
