#pragma once

#include <QString>
#include <QStringList>

// Which file holds a bundle's icon: the one its Contents/Info.plist names
// as CFBundleIconFile, inside Contents/Resources (".icns", else ".png",
// added when the name has no extension). The name is the bundle's word, so
// one that leaves Resources names nothing, nor does a file there that is a
// link leading out of the bundle. Thread-safe.
namespace BundleIconFile {

// The icon file's path; empty when the bundle names none that is there.
// `logBadName` says, in one line, a name that leaves Resources or a link
// that leads out of the bundle.
QString find(const QString &bundlePath, bool logBadName);

// The files an icon of the bundle is read from: its Info.plist and, when
// there is one, the icon file it names, after those that would be taken
// before it (an .icns not there now beside the .png found).
QStringList sources(const QString &bundlePath);

} // namespace BundleIconFile
