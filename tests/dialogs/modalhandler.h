#ifndef MODALHANDLER_H
#define MODALHANDLER_H

#include "hangguard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

// Answers the modal dialogs that come up while it lives. The handler runs on a dialog as soon as
// it runs modally, and again every 100 ms for as long as that dialog stays up: a dialog may refuse
// an answer given too early (a file dialog whose model is still loading on a busy machine), and an
// answer given once would leave exec() running for ever. A dialog still up after the patience is
// rejected and fails the test, so that no dialog can hang it. With NextDialog it stops once the
// first dialog it answered is gone, so that a later handler answers the dialogs after it.
class ModalHandler
{
public:
    enum Scope { EveryDialog, NextDialog };

    explicit ModalHandler(std::function<void(QDialog *)> handler, Scope scope = EveryDialog,
        int patienceMs = HangGuard::ms)
        : d_handler(std::move(handler))
        , d_scope(scope)
        , d_patienceMs(patienceMs)
    {
        scheduleNextPoll();
    }
    ModalHandler(const ModalHandler &) = delete;
    ModalHandler &operator=(const ModalHandler &) = delete;

    // The number of dialogs the handler acted on.
    int shown() const
    {
        return d_shown;
    }

private:
    // A fresh single-shot timer per poll: a repeating timer is not fired again while its own
    // slot runs, so a dialog that an answer opens (an overwrite question) would never be seen.
    void scheduleNextPoll()
    {
        QTimer::singleShot(10, &d_context, [this] { poll(); });
    }

    void poll()
    {
        if (d_scope == NextDialog && d_shown > 0
            && (!d_seen.first() || !d_seen.first()->isVisible()))
            return;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        scheduleNextPoll();
        if (!dialog) {
            d_current = nullptr;
            return;
        }
        if (dialog != d_current) {
            d_current = dialog;
            // Back from a dialog its answer opened, it is not a new one.
            if (!d_seen.contains(dialog)) {
                d_seen.append(dialog);
                ++d_shown;
            }
            d_upFor.start();
        } else if (d_upFor.elapsed() > d_patienceMs) {
            QTest::qFail(
                "a modal dialog stayed up in spite of its answer; rejected it", __FILE__, __LINE__);
            dialog->done(QDialog::Rejected);
            return;
        } else if (d_lastAnswer.elapsed() < 100) {
            return;
        }
        d_lastAnswer.start();
        d_handler(dialog);
    }

    std::function<void(QDialog *)> d_handler;
    Scope d_scope;
    int d_patienceMs;
    QList<QPointer<QDialog>> d_seen;
    QPointer<QDialog> d_current;
    QElapsedTimer d_upFor;
    QElapsedTimer d_lastAnswer;
    int d_shown = 0;
    QObject d_context; // last: its timers go before the rest
};

// Puts path into a file dialog as a user would. QFileDialog::selectFile leaves the name edit alone
// while it has the focus, which it gains at some point on a busy machine; a later answer would then
// accept the directory instead of the file, and the dialog would stay up.
inline void chooseFile(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(QFileInfo(path).isAbsolute() ? QFileInfo(path).fileName() : path);
}

#endif // MODALHANDLER_H
