#ifndef FILEDIALOGANSWER_H
#define FILEDIALOGANSWER_H

#include "modalhandler.h"

#include <QApplication>
#include <QFileDialog>

#include <functional>
#include <memory>

// Answers the next modal file dialog as a user would, for as long as it stays up: chooses with the
// given function, then accepts or cancels. Records where the dialog opened and its caption.
struct FileDialogAnswer
{
    std::function<void(QFileDialog *)> choose;
    bool accept = true;
    QString openedIn;
    QString caption;
    QStringList nameFilters;
    std::unique_ptr<ModalHandler> handler;

    void arm()
    {
        handler = std::make_unique<ModalHandler>(
            [this](QDialog *dialog) {
                auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
                if (!fileDialog) {
                    dialog->reject();
                    return;
                }
                // What it showed before the first answer changed it.
                if (handler->shown() == 1 && caption.isNull()) {
                    openedIn = fileDialog->directory().absolutePath();
                    caption = fileDialog->windowTitle();
                    nameFilters = fileDialog->nameFilters();
                }
                if (choose)
                    choose(fileDialog);
                // Through QDialog, where accept() is public; the file dialog's own override runs.
                if (accept)
                    dialog->accept();
                else
                    dialog->reject();
            },
            ModalHandler::NextDialog);
    }

    // The dialog came up and is gone again.
    bool answered() const
    {
        return handler && handler->shown() == 1 && !QApplication::activeModalWidget();
    }
};

#endif // FILEDIALOGANSWER_H
