/*
 * Loads, saves and describes the launcher's user settings, kept in UserDefaults under keys made by
 * Settings::key(). load() starts from a default Settings, lets each stored value that can be read
 * replace one field, and then clamps the numeric ranges. The constructor clamps the same way, so a
 * Settings built through either path holds in-range numbers. save() writes all nineteen fields
 * back within one UserDefaults::Batch. The enumerations' label() methods give interface-language
 * text through L(), and the hot-key preset also maps to a key code and modifier bits.
 */
#include "settings.h"

#include "foundation/log.h"
#include "localization/l10n.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Grid bounds applied by clampRanges(): a stored 12 columns becomes 10, and 2 rows becomes 3.
constexpr int kMinColumns = 4;
constexpr int kMaxColumns = 10;
constexpr int kMinRows = 3;
constexpr int kMaxRows = 7;

// Lower bound first, then upper. NaN has no place in the range: it takes the
// default, so no NaN ever reaches geometry or opacity.
double clampedDouble(double value, double lower, double upper, double fallback)
{
    if (std::isnan(value))
        return fallback;
    return std::min(std::max(value, lower), upper);
}

// Called by both the constructor and load(). A value assigned to a public field afterwards is not
// clamped again.
void clampRanges(Settings &settings)
{
    settings.columns = std::min(std::max(settings.columns, kMinColumns), kMaxColumns);
    settings.rows = std::min(std::max(settings.rows, kMinRows), kMaxRows);
    // Worked numbers: a dim of 0.9 becomes 0.85, -0.2 becomes 0.0, and NaN becomes 0.34.
    settings.dim = clampedDouble(settings.dim, 0.0, 0.85, 0.34);
    settings.sideInset = clampedDouble(settings.sideInset, 0.02, 0.28, 0.16);
    settings.iconScale = clampedDouble(settings.iconScale, 0.75, 1.25, 1.0);
}

// A field's stored value, read by `read` (nothing for a value the field
// cannot take): an absent key keeps the default silently, an unusable value
// keeps it and is named in one line.
template <typename T, typename Read>
void readField(const UserDefaults &defaults, QStringView field, T &target, Read read)
{
    // The key is checked before reading, so a setting that was never saved keeps its default
    // without a log line.
    const QString key = Settings::key(field);
    if (!defaults.contains(key))
        return;
    // `read` returns nothing for a value of the wrong kind or out of range, and the message names
    // only the key.
    if (const std::optional<T> value = read(key))
        target = *value;
    else
        Log::write("[settings] ignored key=%@ reason=unusable value", key);
}

// An integer field: a stored value that is no number, NaN or infinite keeps the
// default; a huge one saturates before it is narrowed (and clamped later).
void readInteger(const UserDefaults &defaults, QStringView field, int &target)
{
    // Worked example: a stored 5000000000 saturates to INT_MAX here and is then clamped to 10
    // columns, instead of wrapping to an arbitrary int.
    readField(defaults, field, target, [&defaults](const QString &key) -> std::optional<int> {
        const std::optional<qint64> value = defaults.integer(key);
        if (!value)
            return std::nullopt;
        return static_cast<int>(
            std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    });
}

void readDouble(const UserDefaults &defaults, QStringView field, double &target)
{
    readField(defaults, field, target, [&defaults](const QString &key) -> std::optional<double> {
        const std::optional<double> value = defaults.doubleValue(key);
        // Infinity is rejected here rather than clamped, so a stored +inf dim keeps the default
        // 0.34 instead of becoming 0.85.
        if (!value || !std::isfinite(*value))
            return std::nullopt;
        return value;
    });
}

void readBool(const UserDefaults &defaults, QStringView field, bool &target)
{
    // boolValue() already yields an optional, so no narrowing or range check is needed.
    readField(defaults, field, target, [&defaults](const QString &key) { return defaults.boolValue(key); });
}

// A name no case has keeps the default without a line. AppLanguage too takes
// only its exact raw values here, not the lenient parse.
template <typename Enumeration>
void readEnumeration(const UserDefaults &defaults, QStringView field, Enumeration &target)
{
    // This does not go through readField(): when string() yields nothing, the default also stays
    // without a log line.
    const std::optional<QString> text = defaults.string(Settings::key(field));
    if (!text)
        return;
    if (const std::optional<Enumeration> value = Enumeration::fromRawValue(*text))
        target = *value;
}

} // namespace

// ViewMode

QString Settings::ViewMode::label() const
{
    switch (m_value) {
    case pages: return L(QStringLiteral("分页"));
    case scroll: return L(QStringLiteral("纵向滚动"));
    }
    // Reached only for an m_value that none of the cases above covers.
    return QString();
}

// HotKeyPreset

QString Settings::HotKeyPreset::label() const
{
    switch (m_value) {
    // The modifier glyphs stay (KeyWords names them where they are shown);
    // the key's own name is a word of the interface language.
    case optionSpace: return QStringLiteral(u"⌥ ") + L(QStringLiteral("空格"));
    case f4: return QStringLiteral("F4");
    case commandShiftSpace: return QStringLiteral(u"⌘ ⇧ ") + L(QStringLiteral("空格"));
    case controlSpace: return QStringLiteral(u"⌃ ") + L(QStringLiteral("空格"));
    case disabled: return L(QStringLiteral("关闭"));
    }
    return QString();
}

// Together with modifiers(), this gives the pair used to register the preset. disabled yields 0
// for both, and f4 has a key code but no modifier bits.
quint32 Settings::HotKeyPreset::keyCode() const
{
    constexpr quint32 kSpace = 49;
    constexpr quint32 kF4 = 118;
    switch (m_value) {
    case optionSpace:
    case commandShiftSpace:
    case controlSpace: return kSpace;
    case f4: return kF4;
    case disabled: return 0;
    }
    return 0;
}

quint32 Settings::HotKeyPreset::modifiers() const
{
    // The modifier bits as macOS numbers them, so a stored preset means the
    // same key everywhere.
    constexpr quint32 kCmdKey = 1u << 8;
    constexpr quint32 kShiftKey = 1u << 9;
    constexpr quint32 kOptionKey = 1u << 11;
    constexpr quint32 kControlKey = 1u << 12;
    switch (m_value) {
    case optionSpace: return kOptionKey;
    // Two bits combined: (1 << 8) | (1 << 9) = 768.
    case commandShiftSpace: return kCmdKey | kShiftKey;
    case controlSpace: return kControlKey;
    case f4:
    case disabled: return 0;
    }
    return 0;
}

// HotCorner

QString Settings::HotCorner::label() const
{
    switch (m_value) {
    case none: return L(QStringLiteral("关闭"));
    case topLeft: return L(QStringLiteral("左上角"));
    case topRight: return L(QStringLiteral("右上角"));
    case bottomLeft: return L(QStringLiteral("左下角"));
    case bottomRight: return L(QStringLiteral("右下角"));
    }
    return QString();
}

// Settings

Settings::Settings(int columns_, int rows_, double dim_, ViewMode viewMode_, HotKeyPreset hotKey_,
                   HotCorner hotCorner_, bool showHidden_, bool animate_, bool showLabels_, bool useEventTap_,
                   bool enableF4Shortcut_, PinchGesture pinchGesture_, bool hideOnSystemEvents_,
                   bool adoptImportGrid_, double sideInset_, bool useLaunchpadNames_, double iconScale_,
                   bool pureUninstall_, AppLanguage language_)
    : columns(columns_), rows(rows_), dim(dim_), viewMode(viewMode_), hotKey(hotKey_), hotCorner(hotCorner_),
      showHidden(showHidden_), animate(animate_), showLabels(showLabels_), useEventTap(useEventTap_),
      enableF4Shortcut(enableF4Shortcut_), pinchGesture(pinchGesture_), hideOnSystemEvents(hideOnSystemEvents_),
      adoptImportGrid(adoptImportGrid_), sideInset(sideInset_), iconScale(iconScale_),
      useLaunchpadNames(useLaunchpadNames_), pureUninstall(pureUninstall_), language(language_)
{
    // Arguments are clamped as well: Settings(12, 2, 0.9, ...) stores 10 columns, 3 rows and a dim
    // of 0.85.
    clampRanges(*this);
}

QStringList Settings::allKeys()
{
    // These nineteen names must match the field strings used in load() and save(), or a stored key
    // would be missing from the list.
    static const char *const kFields[] = {
        "columns",          "rows",         "dim",                "viewMode",        "hotKey",
        "hotCorner",        "showHidden",   "animate",            "showLabels",      "useEventTap",
        "enableF4Shortcut", "pinchGesture", "hideOnSystemEvents", "adoptImportGrid", "sideInset",
        "iconScale",        "useLaunchpadNames", "pureUninstall", "language",
    };
    QStringList keys;
    for (const char *field : kFields)
        keys.append(key(QString::fromLatin1(field)));
    return keys;
}

Settings Settings::load(const UserDefaults &defaults)
{
    // The default-constructed values stay for every field whose key is absent or unusable.
    Settings settings;
    readInteger(defaults, u"columns", settings.columns);
    readInteger(defaults, u"rows", settings.rows);
    readDouble(defaults, u"dim", settings.dim);
    readEnumeration(defaults, u"viewMode", settings.viewMode);
    readEnumeration(defaults, u"hotKey", settings.hotKey);
    readEnumeration(defaults, u"hotCorner", settings.hotCorner);
    readBool(defaults, u"showHidden", settings.showHidden);
    readBool(defaults, u"animate", settings.animate);
    readBool(defaults, u"showLabels", settings.showLabels);
    readBool(defaults, u"useEventTap", settings.useEventTap);
    readBool(defaults, u"enableF4Shortcut", settings.enableF4Shortcut);
    readEnumeration(defaults, u"pinchGesture", settings.pinchGesture);
    readBool(defaults, u"hideOnSystemEvents", settings.hideOnSystemEvents);
    readBool(defaults, u"adoptImportGrid", settings.adoptImportGrid);
    readDouble(defaults, u"sideInset", settings.sideInset);
    readDouble(defaults, u"iconScale", settings.iconScale);
    readBool(defaults, u"useLaunchpadNames", settings.useLaunchpadNames);
    readBool(defaults, u"pureUninstall", settings.pureUninstall);
    readEnumeration(defaults, u"language", settings.language);
    // Clamping comes after all the reads, so a read value such as 50 columns ends as 10, while a
    // rejected value never touches the field.
    clampRanges(settings);
    return settings;
}

void Settings::save(UserDefaults &defaults) const
{
    // The batch object lives until the function returns, so it spans every write below.
    const UserDefaults::Batch batch(defaults);
    // Every field is written, changed or not. The numbers are in range only if this Settings came
    // from the constructor or load() and was not edited since.
    defaults.setInteger(key(u"columns"), columns);
    defaults.setInteger(key(u"rows"), rows);
    defaults.setDouble(key(u"dim"), dim);
    defaults.setString(key(u"viewMode"), viewMode.rawValue());
    defaults.setString(key(u"hotKey"), hotKey.rawValue());
    defaults.setString(key(u"hotCorner"), hotCorner.rawValue());
    defaults.setBool(key(u"showHidden"), showHidden);
    defaults.setBool(key(u"animate"), animate);
    defaults.setBool(key(u"showLabels"), showLabels);
    defaults.setBool(key(u"useEventTap"), useEventTap);
    defaults.setBool(key(u"enableF4Shortcut"), enableF4Shortcut);
    defaults.setString(key(u"pinchGesture"), pinchGesture.rawValue());
    defaults.setBool(key(u"hideOnSystemEvents"), hideOnSystemEvents);
    defaults.setBool(key(u"adoptImportGrid"), adoptImportGrid);
    defaults.setDouble(key(u"sideInset"), sideInset);
    defaults.setDouble(key(u"iconScale"), iconScale);
    defaults.setBool(key(u"useLaunchpadNames"), useLaunchpadNames);
    defaults.setBool(key(u"pureUninstall"), pureUninstall);
    defaults.setString(key(u"language"), language.rawValue());
}
