#pragma once

#include <QLabel>
#include <QList>
#include <QString>

// The launcher's one-line hint. Its separators are ideographic spaces
// (U+3000) in every language; laid out as text, each makes Qt look for a
// face that has the character, which in a Latin interface is the Han face:
// megabytes of memory and milliseconds of the first frame for a blank. This
// label draws each such space as the blank it is, one em of its own font
// wide, and the text between with its own font. text() stays the text given.
class HintLabel : public QLabel
{
public:
    explicit HintLabel(QWidget *parent = nullptr);

    // A stretch of text between ideographic spaces, and where it starts
    // from the line's left edge.
    struct Run
    {
        QString text;
        qreal x = 0;
    };
    struct Line
    {
        QList<Run> runs;
        qreal width = 0;
    };
    // `text` laid out in `font` as the label draws it.
    static Line lineOf(const QString &text, const QFont &font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
