#pragma once

#include "Dialogs.h"
#include "Forms.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Makes `form`'s window the active one, so that its shortcuts and focus work
// under the offscreen platform.
inline void ActivateForm(TCustomForm* form)
{
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    QCoreApplication::processEvents();
}

// Runs `step` once the next modal loop (a modal form or a message dialog)
// is waiting for input.
inline void WhenModal(std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        step(modal);
    });
}

// The exceptions the application handler saw, in order; restores the
// handler and the dialog hook when done.
class TCapturedErrors
{
public:
    TCapturedErrors()
    {
        FSaved = Application->OnException;
        Application->OnException = [this](TObject*, const Exception& e) {
            Messages.append(e.ClassName() + QStringLiteral(": ") + e.Message());
        };
        TDialogTestHook::Reset();
    }
    ~TCapturedErrors()
    {
        Application->OnException = FSaved;
        TDialogTestHook::Reset();
    }
    QStringList Messages;

private:
    TExceptionEvent FSaved;
};
