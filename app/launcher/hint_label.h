#pragma once

#include <QLabel>

// The launcher's one-line hint. Its separators are ideographic spaces
// (U+3000) in every language; laid out as text, each makes Qt look for a
// face that has the character, which in a Latin interface is the Han face:
// megabytes of memory and milliseconds of the first frame for a blank. This
// label draws each such space as the blank it is, one em of its own font
// wide, and the text between with its own font. text() stays the text given.
//
// A line wider than the label (a long language on a small screen) is drawn
// smaller, down to a size still read, and past that ends in an ellipsis:
// centred and cut at both ends, it would lose its beginning.
class HintLabel : public QLabel
{
public:
    explicit HintLabel(QWidget *parent = nullptr);

    // What the label draws in its width: the font, and the text.
    struct Fitted
    {
        QFont font;
        QString text;
    };
    Fitted fitted() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
