/*
 * Carries a file dialog's state, geometry and directory from one use to the next through
 * QSettings. restore() is meant for before the dialog is shown and save() for after; both must get
 * the same identifier to meet in one group.
 */
#include "filedialogsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>

namespace FileDialogSettings {

void restore(QFileDialog &fileDialog, const QString &identifierForSettings)
{
    QSettings settings;
    settings.beginGroup(identifierForSettings + QStringLiteral("/fileDialog"));
    // Each key is tested alone, so a missing one leaves that part of the dialog as it was.
    if (settings.contains(QStringLiteral("state")))
        fileDialog.restoreState(settings.value(QStringLiteral("state")).toByteArray());
    if (settings.contains(QStringLiteral("geometry")))
        fileDialog.restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // Comes after restoreState(), which also brings back a directory, so that lastDirectory has
    // the final say.
    if (settings.contains(QStringLiteral("lastDirectory")))
        fileDialog.setDirectory(
            QDir(settings.value(QStringLiteral("lastDirectory")).toString()).absolutePath());
    settings.endGroup();
}

void save(const QFileDialog &fileDialog, const QString &identifierForSettings)
{
    QSettings settings;
    settings.beginGroup(identifierForSettings + QStringLiteral("/fileDialog"));
    settings.setValue(QStringLiteral("state"), fileDialog.saveState());
    settings.setValue(QStringLiteral("geometry"), fileDialog.saveGeometry());
    settings.setValue(QStringLiteral("lastDirectory"), fileDialog.directory().path());
    settings.endGroup();
}

QString caption()
{
    return QCoreApplication::applicationName() + QStringLiteral(" - Select file");
}

} // namespace FileDialogSettings
