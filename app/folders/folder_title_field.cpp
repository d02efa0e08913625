#include "folders/folder_title_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

FolderTitleField::FolderTitleField(QWidget *parent) : QLineEdit(parent)
{
}

void FolderTitleField::focusInEvent(QFocusEvent *event)
{
    m_nameBeforeEdit = text();
    QLineEdit::focusInEvent(event);
}

void FolderTitleField::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && hasFocus()) {
        // QLineEdit leaves Return to its parents once it has ended the edit;
        // here it would travel on to the launcher and open its first tile.
        // The key that finished the rename goes no further.
        QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    if (event->key() != Qt::Key_Escape || !hasFocus()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Taken here: Escape cancels the rename and goes no further (it would
    // close the folder or hide the launcher, saving the half-typed name).
    event->accept();
    m_cancelling = true;
    setText(m_nameBeforeEdit);
    if (QWidget *owner = parentWidget())
        owner->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
    m_cancelling = false;
}

QRect FolderTitleField::textArea() const
{
    constexpr int lineEditMargin = 2;
    return contentsRect().marginsRemoved(textMargins()).adjusted(lineEditMargin, 0, -lineEditMargin, 0);
}

QString FolderTitleField::shownText() const
{
    if (hasFocus())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}

void FolderTitleField::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // QLineEdit keeps the cursor in view, which after setText() is the end:
    // a long name would show its tail, its first glyph cut by the edge.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textArea(), int(alignment()) | Qt::TextSingleLine, shownText());
}

void FolderTitleField::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
