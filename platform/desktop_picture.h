#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Where the desktop environment keeps the picture of the desktop.
class DesktopPicture
{
public:
    virtual ~DesktopPicture() = default;

    // The file URL of the main screen's desktop picture, when the desktop
    // environment tells one. The file may not exist. Called on worker
    // threads, several at once: an implementation must allow that.
    virtual std::optional<QUrl> desktopImageURL() const = 0;

    // The picture of the screen that shows `screenArea` of the desktop (in
    // the display server's pixels; an empty area for the whole desktop). The
    // one picture of desktopImageURL() unless a source tells them apart.
    virtual std::optional<QUrl> screenImageURL(const QRect &screenArea) const
    {
        Q_UNUSED(screenArea);
        return desktopImageURL();
    }

    // The pixels behind a URL of this source that is no local file (a
    // picture that only the display server holds); nothing when they cannot
    // be had. Called on worker threads, as desktopImageURL() is.
    virtual std::optional<QImage> imageAt(const QUrl &url) const
    {
        Q_UNUSED(url);
        return std::nullopt;
    }

    // The implementation for the running desktop: the one main() chose with
    // useSystem(), else the desktops' settings (desktopSettings()).
    static std::shared_ptr<DesktopPicture> system();
    // Chosen once by main(), before any window; null goes back to the default.
    static void useSystem(std::shared_ptr<DesktopPicture> picture);

    // Reads a GSettings key: arguments "get", schema, key for the value in
    // force (the user's, else the schema's default), or "get-user-value",
    // schema, key for the value the user set (nothing when none was); the
    // value in GVariant text form, as gsettings prints it, or nothing when
    // the schema or the key is unknown. Called on any thread, never by two at
    // once.
    using SettingsReader = std::function<std::optional<QByteArray>(const QStringList &arguments)>;

    // The settings of the common desktops, the first that names a picture
    // that exists: the running desktop's own (XDG_CURRENT_DESKTOP) first, then
    // GNOME's, Cinnamon's, MATE's, Xfce's and Plasma's. The GSettings of a
    // desktop that is not the one running count only where the user set a
    // value: their defaults name that desktop's own pictures, which need not
    // even be installed.
    static std::shared_ptr<DesktopPicture> desktopSettings();
    // The same for the desktop named by `currentDesktop` (XDG_CURRENT_DESKTOP's
    // form: names separated by colons, the first known one counts; empty for
    // none), with GSettings read through `reader`.
    static std::shared_ptr<DesktopPicture> desktopSettings(const QString &currentDesktop, SettingsReader reader);
};

// The first of several sources that names a picture, skipping a source whose
// picture is a local file that does not exist (a setting left behind, or a
// default naming a picture that is not installed); its pictures that are no
// files are read from the source that named them.
class FirstDesktopPicture : public DesktopPicture
{
public:
    explicit FirstDesktopPicture(QList<std::shared_ptr<DesktopPicture>> sources);

    std::optional<QUrl> desktopImageURL() const override;
    std::optional<QUrl> screenImageURL(const QRect &screenArea) const override;
    std::optional<QImage> imageAt(const QUrl &url) const override;

private:
    QList<std::shared_ptr<DesktopPicture>> m_sources;
};

// GNOME keeps the picture in org.gnome.desktop.background, with a separate
// key for the dark style. The keys are read in-process through GSettings, so
// looking the picture up costs no child process.
class GnomeDesktopPicture : public DesktopPicture
{
public:
    // Which settings: GNOME's (with the dark style's key), or a desktop that
    // keeps its picture in one key of its own schema: Cinnamon's
    // (org.cinnamon.desktop.background picture-uri) or MATE's
    // (org.mate.background picture-filename, a plain path).
    struct Keys
    {
        QString schema;
        QString key;
        // GNOME's: picture-uri-dark first when the interface prefers dark.
        bool followsDarkStyle = false;
    };
    static Keys gnomeKeys();
    static Keys cinnamonKeys();
    static Keys mateKeys();

    // Reads a setting (see SettingsReader).
    using Runner = SettingsReader;

    // Which values of the picture's keys count: those in force, the schema's
    // default included (what the running desktop shows when the user chose
    // none), or only those the user set.
    enum class Values { InForce, SetByTheUser };

    // Through the system's schemas and settings backend.
    GnomeDesktopPicture();
    explicit GnomeDesktopPicture(Runner runner, Keys keys = gnomeKeys(), Values values = Values::InForce);

    std::optional<QUrl> desktopImageURL() const override;

    // A Runner over GSettings: the system's schemas and backend, or with a
    // directory, only the schemas compiled there, read from a backend of
    // their default values.
    static Runner settingsReader(const QString &schemaDirectory = QString());

    // A picture key's value as gsettings prints it (a quoted string such as
    // 'file:///usr/share/backgrounds/a.jpg') as a local file URL; nothing for
    // an empty value or a URI that is not a local file.
    static std::optional<QUrl> parsePictureUri(const QByteArray &output);
    // Whether gsettings' color-scheme value asks for the dark style.
    static bool prefersDark(const QByteArray &output);

private:
    Runner m_runner;
    Keys m_keys;
    Values m_values;
    // One look-up at a time: a Runner need not allow two at once.
    mutable std::mutex m_mutex;
};

// Xfce and Plasma keep the picture in a settings file of the user's, read
// afresh at every look-up:
// - Xfce in its xfce4-desktop channel, one "last-image" per monitor and
//   workspace, written by xfconfd to
//   $XDG_CONFIG_HOME/xfce4/xfconf/xfce4-perchannel-xml/xfce4-desktop.xml;
//   the first non-empty one (the first monitor's first workspace as xfconfd
//   writes them) is the picture.
// - Plasma in its applets file
//   ($XDG_CONFIG_HOME/plasma-org.kde.plasma.desktop-appletsrc), in each
//   desktop containment's [Containments][N][Wallpaper][org.kde.image][General]
//   group under "Image"; the first containment's is the picture.
class SettingsFileDesktopPicture : public DesktopPicture
{
public:
    enum class Format { xfceChannel, plasmaApplets };

    // The desktop's own file under $XDG_CONFIG_HOME (~/.config); none
    // without a home of this user's.
    explicit SettingsFileDesktopPicture(Format format);
    SettingsFileDesktopPicture(Format format, QString file);

    std::optional<QUrl> desktopImageURL() const override;

private:
    Format m_format;
    QString m_file;
};
