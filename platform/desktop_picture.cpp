// GIO first: its headers use names that Qt's keyword macros (signals, slots)
// would rewrite.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "desktop_picture.h"

#include "foundation/bounded_read.h"
#include "foundation/log.h"
#include "model/user_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// GIO is loaded the first time a setting is read, not linked: the library and
// the half dozen it brings along would cost every start about 3 ms before the
// window can show, while the desktop picture is looked up on a worker. The
// first look-up may come from any thread: get() loads once, under the lock of
// its static, and GLib's own one-time set-up (the default schema source and
// settings backend) is guarded by GLib. The declarations come from GIO's own
// headers, so a changed signature fails the build.
struct Gio
{
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault = nullptr;
    decltype(&g_settings_schema_source_new_from_directory) schemaSourceNewFromDirectory = nullptr;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup = nullptr;
    decltype(&g_settings_schema_source_unref) schemaSourceUnref = nullptr;
    decltype(&g_settings_schema_has_key) schemaHasKey = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_new_full) settingsNewFull = nullptr;
    decltype(&g_settings_get_value) settingsGetValue = nullptr;
    decltype(&g_settings_get_user_value) settingsGetUserValue = nullptr;
    decltype(&g_memory_settings_backend_new) memoryBackendNew = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_variant_print) variantPrint = nullptr;
    decltype(&g_variant_unref) variantUnref = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_error_free) errorFree = nullptr;

    // Null, after one log line, when the library or one of its functions is
    // missing: then no setting is known and the launcher draws without the
    // picture.
    static const Gio *get()
    {
        static const Gio *const loaded = load();
        return loaded;
    }

private:
    static const Gio *load()
    {
        static const char *const libraryName = "libgio-2.0.so.0";
        // Never closed: GLib's type system does not survive being unloaded.
        void *library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            Log::write("[desktop] settings unavailable library=%@ error=%@", QString::fromLatin1(libraryName),
                       QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
        static Gio gio;
        const char *missing = nullptr;
        const auto need = [&](const char *name, auto &function) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            if (!function && !missing)
                missing = name;
        };
        need("g_settings_schema_source_get_default", gio.schemaSourceGetDefault);
        need("g_settings_schema_source_new_from_directory", gio.schemaSourceNewFromDirectory);
        need("g_settings_schema_source_lookup", gio.schemaSourceLookup);
        need("g_settings_schema_source_unref", gio.schemaSourceUnref);
        need("g_settings_schema_has_key", gio.schemaHasKey);
        need("g_settings_schema_unref", gio.schemaUnref);
        need("g_settings_new_full", gio.settingsNewFull);
        need("g_settings_get_value", gio.settingsGetValue);
        need("g_settings_get_user_value", gio.settingsGetUserValue);
        need("g_memory_settings_backend_new", gio.memoryBackendNew);
        need("g_object_unref", gio.objectUnref);
        need("g_variant_print", gio.variantPrint);
        need("g_variant_unref", gio.variantUnref);
        need("g_free", gio.free);
        need("g_error_free", gio.errorFree);
        if (missing) {
            Log::write("[desktop] settings unavailable library=%@ missing=%@", QString::fromLatin1(libraryName),
                       QString::fromLatin1(missing));
            return nullptr;
        }
        return &gio;
    }
};

const QString backgroundSchema = QStringLiteral("org.gnome.desktop.background");

// The character that the `digits` hexadecimal digits at `at` in `text` name,
// as a \u or \U escape of GVariant text gives it; nothing when they are not
// all there or name no character.
std::optional<char32_t> escapedCharacter(QStringView text, qsizetype at, int digits)
{
    if (at + digits > text.size())
        return std::nullopt;
    const QStringView hex = text.sliced(at, digits);
    const bool allHex = std::all_of(hex.begin(), hex.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    const uint code = allHex ? hex.toUInt(nullptr, 16) : 0;
    if (!allHex || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return char32_t(code);
}

// gsettings prints a string value in GVariant text form: single quotes
// (double quotes when the text holds a single quote) with backslash escapes.
// A backslash stands before the quote and before itself, and for a character
// GLib does not print as it is: C's letters for the usual control characters
// ("\t"), \uXXXX or \UXXXXXXXX for any other (a control or format
// character such as a soft hyphen, one its tables do not know). A path
// (MATE's setting is one) may hold any of them.
std::optional<QString> unquote(const QByteArray &output)
{
    const QString text = QString::fromUtf8(output).trimmed();
    if (text.size() < 2)
        return std::nullopt;
    const QChar quote = text.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || text.back() != quote)
        return std::nullopt;
    const QString body = text.sliced(1, text.size() - 2);
    QString value;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c != QLatin1Char('\\') || i + 1 == body.size()) {
            value.append(c);
            continue;
        }
        const QChar escape = body.at(++i);
        static constexpr std::pair<char16_t, char16_t> controls[] = {
            {u'a', u'\a'}, {u'b', u'\b'}, {u'f', u'\f'}, {u'n', u'\n'}, {u'r', u'\r'}, {u't', u'\t'}, {u'v', u'\v'},
        };
        const auto control = std::find_if(std::begin(controls), std::end(controls),
                                          [&](const auto &pair) { return pair.first == escape.unicode(); });
        if (control != std::end(controls)) {
            value.append(QChar(control->second));
            continue;
        }
        if (escape == QLatin1Char('u') || escape == QLatin1Char('U')) {
            const int digits = escape == QLatin1Char('u') ? 4 : 8;
            if (const std::optional<char32_t> code = escapedCharacter(body, i + 1, digits)) {
                value.append(QString::fromUcs4(&*code, 1));
                i += digits;
                continue;
            }
        }
        value.append(escape);
    }
    return value;
}

struct GObjectRelease
{
    void operator()(gpointer object) const
    {
        if (object)
            Gio::get()->objectUnref(object);
    }
};

struct SchemaRelease
{
    void operator()(GSettingsSchema *schema) const
    {
        if (schema)
            Gio::get()->schemaUnref(schema);
    }
};

struct SourceRelease
{
    // Called with null too: a shared_ptr owns even an empty pointer.
    void operator()(GSettingsSchemaSource *source) const
    {
        if (source)
            Gio::get()->schemaSourceUnref(source);
    }
};

// One key of one schema: the value in force ("get") or the one the user set
// ("get-user-value"). GSettings aborts the process on an unknown schema or
// key, so both are looked up first.
std::optional<QByteArray> readSetting(const Gio &gio, GSettingsSchemaSource *source, GSettingsBackend *backend,
                                      const QStringList &arguments)
{
    if (!source || arguments.size() != 3)
        return std::nullopt;
    const bool usersOnly = arguments.at(0) == QLatin1String("get-user-value");
    if (!usersOnly && arguments.at(0) != QLatin1String("get"))
        return std::nullopt;
    const QByteArray schemaID = arguments.at(1).toUtf8();
    const QByteArray key = arguments.at(2).toUtf8();
    const std::unique_ptr<GSettingsSchema, SchemaRelease> schema(
        gio.schemaSourceLookup(source, schemaID.constData(), TRUE));
    if (!schema || !gio.schemaHasKey(schema.get(), key.constData()))
        return std::nullopt;
    const std::unique_ptr<GSettings, GObjectRelease> settings(gio.settingsNewFull(schema.get(), backend, nullptr));
    GVariant *value = usersOnly ? gio.settingsGetUserValue(settings.get(), key.constData())
                                : gio.settingsGetValue(settings.get(), key.constData());
    if (!value)
        return std::nullopt;
    gchar *text = gio.variantPrint(value, FALSE);
    QByteArray printed(text);
    gio.free(text);
    gio.variantUnref(value);
    return printed;
}

} // namespace

namespace {

std::mutex systemPictureMutex;
std::shared_ptr<DesktopPicture> &systemPicture()
{
    static std::shared_ptr<DesktopPicture> picture;
    return picture;
}

// A setting's text as a local file URL: a file URL or a bare absolute path.
// A file URL names a file of this machine only with no host or "localhost"
// (which QUrl would keep, as a network share's "//localhost/..."), and only
// by an absolute path: a relative one would be looked up in whatever folder
// the launcher was started from. A NUL names no file at all.
std::optional<QUrl> localFileUrl(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1Char('/'))) {
        const QUrl url = QUrl::fromLocalFile(text);
        return url.isValid() ? std::optional(url) : std::nullopt;
    }
    QUrl url(text);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    const QString path = url.toLocalFile();
    if (!url.host().isEmpty() || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0')))
        return std::nullopt;
    return url;
}

// A desktop's own small settings file, read whole; nothing when it is
// missing, unreadable or larger than any such file is.
std::optional<QByteArray> readSettingsFile(const QString &path)
{
    constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file;
    if (QString why; !openRegularFile(file, path, why)) {
        Log::write("[desktop] unreadable file=%@ error=%@", path, why);
        return std::nullopt;
    }
    if (file.size() > kMaxBytes) {
        Log::write("[desktop] ignored file=%@ bytes=%@ (too large for a desktop setting)", path,
                   QString::number(file.size()));
        return std::nullopt;
    }
    return file.read(kMaxBytes);
}

// None without a home of this user's: what would stand in its place ("/",
// another user's folder) holds no settings of this user's.
QString configFile(const QString &relative)
{
    const QString base = UserHome::baseFolder(UserHome::Base::config);
    return base.isEmpty() ? QString() : QDir(base).filePath(relative);
}

// A slideshow's <file>: a path, or <size> variants of the picture, of which
// the largest counts.
QString slideshowFile(QXmlStreamReader &reader)
{
    QString path;
    QString largest;
    double largestPixels = -1;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token == QXmlStreamReader::Characters) {
            path += reader.text();
        } else if (token == QXmlStreamReader::StartElement) {
            if (reader.name() != QLatin1String("size")) {
                reader.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            // In floating point: the file's numbers may be any, and their
            // product need fit no integer.
            const auto side = [&attributes](QLatin1String name) {
                return std::max(0.0, double(attributes.value(name).toLongLong()));
            };
            const double pixels = side(QLatin1String("width")) * side(QLatin1String("height"));
            const QString variant = reader.readElementText().trimmed();
            if (!variant.isEmpty() && pixels > largestPixels) {
                largest = variant;
                largestPixels = pixels;
            }
        }
    }
    return largest.isEmpty() ? path.trimmed() : largest;
}

// GNOME's picture may be a slideshow: an XML file (<background>) of
// <static> pictures and the <transition>s between them, which no image
// decoder reads. Its picture is its first static one; a URL that is no
// slideshow is the picture itself.
std::optional<QUrl> slideshowPicture(const QUrl &url)
{
    if (!url.toLocalFile().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return url;
    const std::optional<QByteArray> xml = readSettingsFile(url.toLocalFile());
    if (!xml)
        return std::nullopt;
    QXmlStreamReader reader(*xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("background"))
        return std::nullopt;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("static")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("file")) {
                reader.skipCurrentElement();
                continue;
            }
            if (std::optional<QUrl> picture = localFileUrl(slideshowFile(reader)))
                return picture;
        }
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<DesktopPicture> DesktopPicture::system()
{
    {
        const std::lock_guard lock(systemPictureMutex);
        if (systemPicture())
            return systemPicture();
    }
    return desktopSettings();
}

void DesktopPicture::useSystem(std::shared_ptr<DesktopPicture> picture)
{
    const std::lock_guard lock(systemPictureMutex);
    systemPicture() = std::move(picture);
}

namespace {

// The desktops whose settings name a picture, in the order they are asked
// when none of them is the one running.
enum class Desktop { Gnome, Cinnamon, Mate, Xfce, Plasma };

// The desktop XDG_CURRENT_DESKTOP names: the first of its names that is one
// of ours (GNOME's relatives keep their picture in GNOME's settings).
std::optional<Desktop> runningDesktop(const QString &currentDesktop)
{
    static const QList<std::pair<QString, Desktop>> names{
        {QStringLiteral("GNOME"), Desktop::Gnome},
        {QStringLiteral("GNOME-Classic"), Desktop::Gnome},
        {QStringLiteral("GNOME-Flashback"), Desktop::Gnome},
        {QStringLiteral("Unity"), Desktop::Gnome},
        {QStringLiteral("Budgie"), Desktop::Gnome},
        {QStringLiteral("Pantheon"), Desktop::Gnome},
        {QStringLiteral("X-Cinnamon"), Desktop::Cinnamon},
        {QStringLiteral("Cinnamon"), Desktop::Cinnamon},
        {QStringLiteral("MATE"), Desktop::Mate},
        {QStringLiteral("XFCE"), Desktop::Xfce},
        {QStringLiteral("KDE"), Desktop::Plasma},
    };
    for (const QString &part : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const auto &[name, desktop] : names) {
            if (part.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return desktop;
        }
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<DesktopPicture> DesktopPicture::desktopSettings()
{
    return desktopSettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), GnomeDesktopPicture::settingsReader());
}

std::shared_ptr<DesktopPicture> DesktopPicture::desktopSettings(const QString &currentDesktop, SettingsReader reader)
{
    QList<Desktop> order{Desktop::Gnome, Desktop::Cinnamon, Desktop::Mate, Desktop::Xfce, Desktop::Plasma};
    const std::optional<Desktop> running = runningDesktop(currentDesktop);
    if (running)
        order.move(order.indexOf(*running), 0);
    QList<std::shared_ptr<DesktopPicture>> sources;
    for (const Desktop desktop : order) {
        // A schema's default is what its own desktop shows when the user
        // chose no picture; on any other desktop it is no one's choice.
        const GnomeDesktopPicture::Values values =
            desktop == running ? GnomeDesktopPicture::Values::InForce : GnomeDesktopPicture::Values::SetByTheUser;
        switch (desktop) {
        case Desktop::Gnome:
            sources.append(std::make_shared<GnomeDesktopPicture>(reader, GnomeDesktopPicture::gnomeKeys(), values));
            break;
        case Desktop::Cinnamon:
            sources.append(std::make_shared<GnomeDesktopPicture>(reader, GnomeDesktopPicture::cinnamonKeys(), values));
            break;
        case Desktop::Mate:
            sources.append(std::make_shared<GnomeDesktopPicture>(reader, GnomeDesktopPicture::mateKeys(), values));
            break;
        case Desktop::Xfce:
            sources.append(std::make_shared<SettingsFileDesktopPicture>(SettingsFileDesktopPicture::Format::xfceChannel));
            break;
        case Desktop::Plasma:
            sources.append(
                std::make_shared<SettingsFileDesktopPicture>(SettingsFileDesktopPicture::Format::plasmaApplets));
            break;
        }
    }
    return std::make_shared<FirstDesktopPicture>(sources);
}

FirstDesktopPicture::FirstDesktopPicture(QList<std::shared_ptr<DesktopPicture>> sources)
    : m_sources(std::move(sources))
{
}

std::optional<QUrl> FirstDesktopPicture::desktopImageURL() const
{
    return screenImageURL(QRect());
}

std::optional<QUrl> FirstDesktopPicture::screenImageURL(const QRect &screenArea) const
{
    for (const std::shared_ptr<DesktopPicture> &source : m_sources) {
        if (!source)
            continue;
        std::optional<QUrl> url = source->screenImageURL(screenArea);
        // A picture that is not there is no answer: the next source may name
        // the one the desktop shows.
        if (url && url->isLocalFile() && !QFileInfo(url->toLocalFile()).isFile())
            continue;
        if (url)
            return url;
    }
    return std::nullopt;
}

std::optional<QImage> FirstDesktopPicture::imageAt(const QUrl &url) const
{
    // Only the source that names such URLs can read them; the others answer
    // nothing for a URL that is not theirs.
    for (const std::shared_ptr<DesktopPicture> &source : m_sources) {
        if (!source)
            continue;
        if (std::optional<QImage> image = source->imageAt(url))
            return image;
    }
    return std::nullopt;
}

GnomeDesktopPicture::Keys GnomeDesktopPicture::gnomeKeys()
{
    return {backgroundSchema, QStringLiteral("picture-uri"), true};
}

GnomeDesktopPicture::Keys GnomeDesktopPicture::cinnamonKeys()
{
    return {QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), false};
}

GnomeDesktopPicture::Keys GnomeDesktopPicture::mateKeys()
{
    return {QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), false};
}

GnomeDesktopPicture::GnomeDesktopPicture()
    : GnomeDesktopPicture(settingsReader())
{
}

GnomeDesktopPicture::Runner GnomeDesktopPicture::settingsReader(const QString &schemaDirectory)
{
    if (schemaDirectory.isEmpty()) {
        return [](const QStringList &arguments) -> std::optional<QByteArray> {
            // The desktop's backend (dconf) keeps a file of its own under the
            // user's runtime folder, else under the cache folder GLib takes
            // from $HOME: without a home of the user's ("/", unset) it would
            // write into the system's folders, and what it read there would
            // be no settings of this user's.
            if (UserHome::baseFolder(UserHome::Base::config).isEmpty()
                || UserHome::baseFolder(UserHome::Base::cache).isEmpty())
                return std::nullopt;
            const Gio *gio = Gio::get();
            if (!gio)
                return std::nullopt;
            // Not ours to release; nothing at all when no schema is installed.
            return readSetting(*gio, gio->schemaSourceGetDefault(), nullptr, arguments);
        };
    }
    const Gio *gio = Gio::get();
    if (!gio)
        return [](const QStringList &) { return std::optional<QByteArray>(); };
    GError *error = nullptr;
    GSettingsSchemaSource *source =
        gio->schemaSourceNewFromDirectory(schemaDirectory.toUtf8().constData(), nullptr, FALSE, &error);
    if (error)
        gio->errorFree(error);
    const std::shared_ptr<GSettingsSchemaSource> shared(source, SourceRelease());
    const std::shared_ptr<GSettingsBackend> backend(gio->memoryBackendNew(), GObjectRelease());
    return [gio, shared, backend](const QStringList &arguments) {
        return readSetting(*gio, shared.get(), backend.get(), arguments);
    };
}

GnomeDesktopPicture::GnomeDesktopPicture(Runner runner, Keys keys, Values values)
    : m_runner(std::move(runner)), m_keys(std::move(keys)), m_values(values)
{
}

std::optional<QUrl> GnomeDesktopPicture::parsePictureUri(const QByteArray &output)
{
    const std::optional<QString> value = unquote(output);
    if (!value || value->isEmpty())
        return std::nullopt;
    // Old settings (and MATE's) hold a bare path.
    return localFileUrl(*value);
}

bool GnomeDesktopPicture::prefersDark(const QByteArray &output)
{
    const std::optional<QString> value = unquote(output);
    return value && *value == QStringLiteral("prefer-dark");
}

std::optional<QUrl> GnomeDesktopPicture::desktopImageURL() const
{
    if (!m_runner)
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    QStringList keys{m_keys.key};
    if (m_keys.followsDarkStyle) {
        const std::optional<QByteArray> scheme = m_runner(
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme")});
        if (scheme && prefersDark(*scheme))
            keys.prepend(m_keys.key + QStringLiteral("-dark"));
    }
    const QString read = m_values == Values::SetByTheUser ? QStringLiteral("get-user-value") : QStringLiteral("get");
    for (const QString &key : keys) {
        const std::optional<QByteArray> output = m_runner({read, m_keys.schema, key});
        if (!output)
            continue;
        if (const std::optional<QUrl> url = parsePictureUri(*output))
            return slideshowPicture(*url);
    }
    return std::nullopt;
}

namespace {

// The first non-empty "last-image" of an Xfce desktop channel's XML.
std::optional<QUrl> parseXfceChannel(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("property"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.value(QLatin1String("name")) != QLatin1String("last-image"))
            continue;
        if (std::optional<QUrl> url = localFileUrl(attributes.value(QLatin1String("value")).toString()))
            return url;
    }
    return std::nullopt;
}

// The first containment's picture in a Plasma applets file's text.
std::optional<QUrl> parsePlasmaApplets(const QByteArray &text)
{
    // KConfig's INI: a group is a run of bracketed names on one line.
    bool inImageGroup = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inImageGroup = line.startsWith("[Containments][") &&
                           line.endsWith("][Wallpaper][org.kde.image][General]");
            continue;
        }
        if (!inImageGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != "Image")
            continue;
        if (std::optional<QUrl> url = localFileUrl(QString::fromUtf8(line.mid(equals + 1))))
            return url;
    }
    return std::nullopt;
}

} // namespace

SettingsFileDesktopPicture::SettingsFileDesktopPicture(Format format)
    : SettingsFileDesktopPicture(format, configFile(format == Format::xfceChannel
                                                        ? QStringLiteral("xfce4/xfconf/xfce4-perchannel-xml/xfce4-desktop.xml")
                                                        : QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc")))
{
}

SettingsFileDesktopPicture::SettingsFileDesktopPicture(Format format, QString file)
    : m_format(format), m_file(std::move(file))
{
}

std::optional<QUrl> SettingsFileDesktopPicture::desktopImageURL() const
{
    const std::optional<QByteArray> text = readSettingsFile(m_file);
    if (!text)
        return std::nullopt;
    return m_format == Format::xfceChannel ? parseXfceChannel(*text) : parsePlasmaApplets(*text);
}
