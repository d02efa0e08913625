#include "popup_button.h"

#include "settings_style.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {

// The title's room: from its inset to the room of the chevron.
constexpr int kTitleInset = 10;
constexpr int kChevronRoom = 28;
// The smallest size a title is drawn at to fit, in pixels.
constexpr int kSmallestSize = 11;

} // namespace

PopupButton::PopupButton(QWidget *parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(30);
}

void PopupButton::setItems(const QStringList &titles)
{
    clear();
    addItems(titles);
}

PopupButton::Shown PopupButton::shown() const
{
    Shown shown{font(), currentText()};
    const int room = width() - kTitleInset - kChevronRoom;
    if (room <= 0 || shown.text.isEmpty())
        return shown;
    // A field keeps its width in every language: a long title ("Pincement à
    // quatre doigts") is set smaller rather than cut.
    int size = QFontInfo(shown.font).pixelSize();
    while (QFontMetricsF(shown.font).horizontalAdvance(shown.text) > room && size > kSmallestSize)
        shown.font.setPixelSize(--size);
    shown.text = QFontMetrics(shown.font).elidedText(shown.text, Qt::ElideRight, room);
    return shown;
}

QStringList PopupButton::items() const
{
    QStringList titles;
    for (int i = 0; i < count(); ++i)
        titles.append(itemText(i));
    return titles;
}

void PopupButton::wheelEvent(QWheelEvent *event)
{
    // The pages scroll under the wheel: a pop-up the pointer passes over on
    // the way is not the user's choice, and the page scrolls on. Only the
    // one the user is at (it has the focus) steps through its items.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void PopupButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = underMouse() && isEnabled();
    painter.setPen(QPen(hasFocus() ? SettingsStyle::accent() : QColor(0, 0, 0, hovered ? 60 : 38), 1));
    painter.setBrush(hovered ? QColor(0xfa, 0xfa, 0xfa) : Qt::white);
    painter.drawRoundedRect(field, 6, 6);

    // Chevron, pointing down.
    const double chevron = 8;
    const QPointF centre(width() - 14, height() / 2.0);
    QPainterPath path;
    path.moveTo(centre.x() - chevron / 2, centre.y() - chevron / 4);
    path.lineTo(centre.x(), centre.y() + chevron / 4);
    path.lineTo(centre.x() + chevron / 2, centre.y() - chevron / 4);
    QPen pen(SettingsStyle::secondaryLabel(), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    const QRectF textBox(kTitleInset, 0, width() - kTitleInset - kChevronRoom, height());
    const Shown title = shown();
    painter.setFont(title.font);
    painter.setPen(isEnabled() ? SettingsStyle::label() : SettingsStyle::secondaryLabel());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, title.text);
}
