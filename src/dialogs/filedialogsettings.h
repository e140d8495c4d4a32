#ifndef FILEDIALOGSETTINGS_H
#define FILEDIALOGSETTINGS_H

#include <QString>

class QFileDialog;

// The "fileDialog" group that every path block keeps beside its own group: state, geometry and
// the last directory of its Browse dialog.
namespace FileDialogSettings {

void restore(QFileDialog &fileDialog, const QString &identifierForSettings);
void save(const QFileDialog &fileDialog, const QString &identifierForSettings);
QString caption();

} // namespace FileDialogSettings

#endif // FILEDIALOGSETTINGS_H
