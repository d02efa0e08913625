/*
 * Raises Qt's current modal window and gives it the keyboard, but only when it is visible.
 */
#include "modal/waiting_question.h"

#include <QGuiApplication>
#include <QWindow>

bool WaitingQuestion::bringForward()
{
    QWindow *question = QGuiApplication::modalWindow();
    if (!question || !question->isVisible())
        return false;
    question->raise();
    question->requestActivate();
    return true;
}
