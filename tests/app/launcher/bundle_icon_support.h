/*
 * Test helper that makes a directory a minimal application bundle: a square one-colour PNG under
 * Contents/Resources and an Info.plist naming it as the icon with the given identifier.
 */
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// Gives bundle "<name>.app" an icon of one colour, `side` pixels a side
// (Contents/Resources/Icon.png).
inline void giveBundleIcon(const QString &bundle, const QString &bundleID, QColor color, int side = 64)
{
    // mkpath also creates Contents, which the plist open below needs; a failed ASSERT_TRUE returns
    // from this helper and marks the test failed.
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources")));
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(color);
    ASSERT_TRUE(icon.save(bundle + QStringLiteral("/Contents/Resources/Icon.png")));
    QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
    // Truncate lets a second call on the same bundle replace the plist whole.
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly | QIODevice::Truncate));
    plist.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<plist version=\"1.0\"><dict>"
                               "<key>CFBundleIdentifier</key><string>%1</string>"
                               "<key>CFBundlePackageType</key><string>APPL</string>"
                               "<key>CFBundleIconFile</key><string>Icon.png</string>"
                               "</dict></plist>\n")
                    .arg(bundleID)
                    .toUtf8());
}
