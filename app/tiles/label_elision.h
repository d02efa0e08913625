#pragma once

#include <QFontMetricsF>
#include <QString>

// A name cut to the width of its label, as tiles and folder members show it:
// the end that does not fit becomes an ellipsis. A cut that falls after a
// space keeps no space before the ellipsis ("Bright…", not "Bright …"), as
// the launcher's other shortened lines are.
namespace LabelElision {

QString elided(const QFontMetricsF &metrics, const QString &text, qreal width);
// `text` as a label's one line shows it: every line feed, carriage return,
// tab and line or paragraph separator a space.
QString singleLine(QString text);

} // namespace LabelElision
