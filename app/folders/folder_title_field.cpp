#include "folders/folder_title_field.h"

#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

FolderTitleField::FolderTitleField(QWidget *parent) : QLineEdit(parent)
{
    // White medium text, centred, on nothing but a soft shadow: the name
    // reads over any desktop picture.
    QFont titleFont = font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::Medium);
    setFont(titleFont);
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: white; }"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.55f));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);
}

void FolderTitleField::focusInEvent(QFocusEvent *event)
{
    // The focus coming back from a menu (the field's own, through which a
    // name is pasted) goes on with the edit under way: Escape still brings
    // back the name from before it, not what was typed so far.
    if (event->reason() != Qt::PopupFocusReason)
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
        // Editing shows as such: a light frame around the field and a caret
        // of its own. QLineEdit draws its caret by inverting what lies
        // below, and under the title's shadow that is a transparent layer:
        // the inverted caret came out invisible.
        {
            QPainter frame(this);
            frame.setRenderHint(QPainter::Antialiasing);
            frame.setPen(QPen(QColor(255, 255, 255, 130), 1));
            frame.setBrush(QColor(255, 255, 255, 28));
            frame.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        QLineEdit::paintEvent(event);
        if (!hasSelectedText()) {
            // QLineEdit's cursor rectangle leaves five points before the
            // insertion point and one below the line.
            const QRect area = cursorRect();
            QPainter caret(this);
            caret.fillRect(QRect(area.left() + 5, area.top(), 2, area.height() - 1), palette().color(QPalette::Text));
        }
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
