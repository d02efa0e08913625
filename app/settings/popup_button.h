#pragma once

#include <QComboBox>

// A pop-up choice drawn flat in the manner of the Linux desktops: a rounded,
// lightly bordered field with the chosen title and a chevron. Behaves as a
// QComboBox: activated() only on the user's choice, also of the item already
// chosen; a programmatic setCurrentIndex() does not emit it.
class PopupButton : public QComboBox
{
    Q_OBJECT

public:
    explicit PopupButton(QWidget *parent = nullptr);

    // Replaces every item by `titles`, in order.
    void setItems(const QStringList &titles);
    QStringList items() const;

    // What the field draws of the chosen title beside the chevron: a title
    // wider than that room is drawn smaller, down to a size still read, and
    // past that ends in an ellipsis.
    struct Shown
    {
        QFont font;
        QString text;
    };
    Shown shown() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
