#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>

// The families of the faces that draw `text` in `font` (the application's
// unless named), each once, in the order the text meets them: what a reader
// sees of fallbacks, such as Han characters drawn in one language's shapes
// or another's.
inline QStringList facesDrawing(const QString &text, const QFont &font = QGuiApplication::font())
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        faces.append(run.rawFont().familyName());
    faces.removeDuplicates();
    return faces;
}
