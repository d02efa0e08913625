#pragma once

#include <QLineEdit>

// The editable folder name above the panel, white on a soft shadow. Return, or a press anywhere
// else, ends the edit and the overlay reports the name (the Return goes no
// further); Escape cancels it:
// the name goes back to what it was when editing began, the focus goes to
// the overlay, and nothing is reported. Wheel events go on to the overlay.
// Out of editing, a name too long for the field shows its start and an
// ellipsis, as tile labels do, rather than QLineEdit's scrolled tail.
class FolderTitleField : public QLineEdit
{
public:
    explicit FolderTitleField(QWidget *parent = nullptr);

    // True while Escape takes the focus away: the edit that ends is void.
    bool isCancellingEdit() const { return m_cancelling; }
    // The text the field draws now: the whole name while it is edited,
    // else the name cut to the field's width with a trailing ellipsis.
    QString shownText() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Where QLineEdit lays out its text: the contents less the text margins
    // and its own two points on each side.
    QRect textArea() const;

    QString m_nameBeforeEdit;
    bool m_cancelling = false;
};
