#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QList>

#include <memory>

class PictureReserve;

// Draws a widget (with its children) scaled about its own centre: the grid's
// zoom while the launcher shows and hides. The widget's geometry, hit testing
// and children stay as they are; only the painting is scaled.
//
// The widget is rendered once, on the first scaled frame, and every further
// frame draws that one picture at its scale: rendering a full-screen grid
// again on every frame of a show or hide costs many times a frame's budget.
// The picture lives as long as the effect (one animation) unless
// dropPicture() gives its memory back first; when refreshPicture() says the
// widget's content changed, the widget is rendered again into the same
// memory.
class CenteredScaleEffect : public QGraphicsEffect
{
public:
    explicit CenteredScaleEffect(QObject *parent = nullptr);

    // Scales `widget` about its centre; nothing (and no offscreen rendering)
    // at full size. An effect yet to picture the widget takes the memory from
    // `reserve` when that holds a picture of the right size.
    static void applyTo(QWidget *widget, double scale, std::shared_ptr<PictureReserve> reserve = nullptr);
    // The scale `widget` is drawn at (1 when none).
    static double scaleOf(const QWidget *widget);
    // `widget`'s content changed: a scaled one renders its picture again.
    static void refreshPictureOf(QWidget *widget);
    // Gives back the memory of `widget`'s picture; a later frame pictures
    // the widget again.
    static void dropPictureOf(QWidget *widget);
    // Pictures a scaled `widget` now, at its own pixel ratio, when its
    // picture is yet to be made or stale: before its window maps, so that
    // the first frame only draws the picture.
    static void pictureAheadOf(QWidget *widget);

    double scale() const { return m_scale; }
    void setScale(double scale);
    // The widget's content changed: the next frame renders it again.
    void refreshPicture();
    void dropPicture();
    bool hasPicture() const { return !m_picture.isNull() && !m_stale; }
    // Where the picture's pixels are (null before the first one).
    const uchar *pictureBits() const { return m_picture.constBits(); }
    void useReserve(std::shared_ptr<PictureReserve> reserve) { m_reserve = std::move(reserve); }

protected:
    void draw(QPainter *painter) override;

private:
    // Where the parts are drawn at the current scale, in the widget.
    QRegion paintedRegion() const;
    // Renders the widget into m_picture at `ratio` device pixels per
    // logical one, and finds its parts.
    void renderPicture(double ratio);

    double m_scale = 1;
    QImage m_picture;
    // The widget changed since m_picture was rendered.
    bool m_stale = false;
    // renderPicture() is drawing the widget: the effect lets it paint as it
    // does without the effect (a render begun outside draw() comes through
    // draw() again).
    bool m_rendering = false;
    std::shared_ptr<PictureReserve> m_reserve;
    // The parts of m_picture that hold anything, in its pixels: drawing (and
    // smoothly scaling) only those spares the empty margins around the grid
    // and the gaps between its tiles, most of a full-screen picture.
    QList<QRect> m_parts;
};
