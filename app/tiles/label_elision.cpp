/*
 * Shortens a name to a label's width with a trailing ellipsis, dropping the spaces a cut leaves
 * before it, and turns line breaks and tabs into spaces so a name shows on one line.
 */
#include "tiles/label_elision.h"

namespace LabelElision {

QString elided(const QFontMetricsF &metrics, const QString &text, qreal width)
{
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    const QChar ellipsis(0x2026);
    if (shown == text || !shown.endsWith(ellipsis))
        return shown;
    // Without the spaces the line is narrower: it still fits.
    qsizetype end = shown.size() - 1;
    while (end > 0 && shown.at(end - 1).isSpace())
        --end;
    // When only the ellipsis would remain, with nothing or only spaces before it, Qt's result
    // stands as it is.
    if (end == 0)
        return shown;
    return shown.left(end) + ellipsis;
}

QString singleLine(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace LabelElision
