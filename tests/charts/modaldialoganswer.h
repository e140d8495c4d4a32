#ifndef MODALDIALOGANSWER_H
#define MODALDIALOGANSWER_H

// Answers a modal dialog from inside its own event loop, so that a test can press a button that
// runs exec(). A dialog that does not show in time is not waited for: every visible dialog is
// rejected and answered() stays false.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <functional>

class ModalDialogAnswer
{
public:
    explicit ModalDialogAnswer(
        std::function<void(QDialog *)> answer, int timeoutMilliseconds = 20000)
        : d_deadline(timeoutMilliseconds)
    {
        d_timer.setInterval(0);
        QObject::connect(&d_timer, &QTimer::timeout, [this, answer] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                d_timer.stop();
                d_answered = true;
                answer(dialog);
            } else if (d_deadline.hasExpired()) {
                d_timer.stop();
                for (QWidget *widget : QApplication::topLevelWidgets())
                    if (auto *dialog = qobject_cast<QDialog *>(widget);
                        dialog && dialog->isVisible())
                        dialog->reject();
            }
        });
        d_timer.start();
    }

    bool answered() const
    {
        return d_answered;
    }

private:
    QTimer d_timer;
    QDeadlineTimer d_deadline;
    bool d_answered = false;
};

#endif // MODALDIALOGANSWER_H
