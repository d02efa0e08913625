/*
 * Converts between the toolkit's QString command line and the byte strings used by option_rules,
 * and reads the launch options into a LaunchOptions value. Arguments go to bytes through
 * NativePath::encode and come back through NativePath::decode, so help detection, hand-over and
 * the state directory all work on the bytes the process was given. parse() reads each option in
 * turn with value(), parseInteger() and parseDouble(). problems() uses the same readers, and the
 * option kinds from findOption(), to report what parse() passed over.
 */
#include "launch_options.h"

#include "options/rules/option_rules.h"

#include "foundation/native_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

int saturatedInt(qint64 value)
{
    // Clamps in 64 bits before narrowing, so 3000000000 becomes 2147483647 instead of wrapping.
    // parse() uses this for every integer option.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

option_rules::Arguments toArguments(const QStringList &arguments)
{
    option_rules::Arguments bytes;
    // Keeps the count and order of the arguments. Each one is encoded with NativePath, so a name
    // that is not UTF-8 reaches the rules as its original bytes.
    bytes.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        bytes.push_back(NativePath::encode(argument).toStdString());
    return bytes;
}

QStringList fromArguments(const option_rules::Arguments &arguments)
{
    QStringList list;
    list.reserve(qsizetype(arguments.size()));
    // This is the inverse of toArguments(): each byte string is decoded with NativePath, so bytes
    // that went out come back as the same QString.
    for (const std::string &argument : arguments)
        list.append(NativePath::decode(argument));
    return list;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool LaunchOptions::isHandedOver(const QString &option)
{
    // The name is converted as UTF-8, not through NativePath. Every handed-over name is ASCII, so
    // both conversions give the same bytes for a match.
    return option_rules::isHandedOver(option.toStdString());
}

QStringList LaunchOptions::forHandOver(const QStringList &arguments, const QString &currentDirectory)
{
    // The current directory is encoded the same way as the arguments, so relative paths joined in
    // forHandOver() keep the non-UTF-8 bytes of both parts.
    return fromArguments(
        option_rules::forHandOver(toArguments(arguments), NativePath::encode(currentDirectory).toStdString()));
}

QStringList LaunchOptions::notHandedOver(const QStringList &arguments)
{
    return fromArguments(option_rules::notHandedOver(toArguments(arguments)));
}

std::optional<QString> LaunchOptions::value(const QStringList &arguments, const QString &option)
{
    // Only the arguments from the option on are converted: parse() asks for
    // every option in turn.
    const qsizetype index = arguments.indexOf(option);
    // indexOf() finds the first occurrence, which is why the first of a repeated option counts.
    if (index < 0)
        return std::nullopt;
    const std::optional<std::string> found =
        option_rules::value(toArguments(arguments.mid(index, 2)), option.toStdString());
    return found ? std::optional<QString>(NativePath::decode(*found)) : std::nullopt;
}

std::optional<qint64> LaunchOptions::parseInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // An empty text, or a lone "+" or "-", returns nothing.
    if (i >= text.size())
        return std::nullopt;
    // Accumulate toward the negative side, which holds one more value than
    // the positive side, so that the smallest 64-bit integer parses too.
    qint64 result = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isAsciiDigit(c))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // This check ensures result*10-digit stays at or above kMin; the division truncates toward
        // zero. With result -922337203685477580, digit 8 gives a bound of -922337203685477580, so
        // the step reaches exactly kMin. Digit 9 gives a bound of -922337203685477579, result is
        // below it, and the text is rejected.
        if (result < (kMin + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (negative)
        return result;
    // "9223372036854775808" accumulates to kMin, which has no positive counterpart, so it is
    // rejected. The same digits with "-" were already returned above.
    if (result == kMin)
        return std::nullopt;
    return -result;
}

std::optional<double> LaunchOptions::parseDouble(const QString &text)
{
    // std::from_chars is locale-independent (a decimal comma never parses),
    // but knows neither a leading '+' nor a "0x" prefix; both are C literals.
    QByteArray bytes = text.toUtf8();
    bool negative = false;
    qsizetype start = 0;
    if (!bytes.isEmpty() && (bytes.at(0) == '+' || bytes.at(0) == '-')) {
        negative = bytes.at(0) == '-';
        start = 1;
    }
    std::chars_format format = std::chars_format::general;
    // The prefix is taken only when something follows it. A bare "0x" stays general; from_chars
    // then reads "0", leaves "x", and the ptr check rejects it. "0x1p3" is parsed in hex as "1p3",
    // giving 8.
    if (bytes.size() - start > 2 && bytes.at(start) == '0' && (bytes.at(start + 1) == 'x' || bytes.at(start + 1) == 'X')) {
        format = std::chars_format::hex;
        start += 2;
    }
    const char *first = bytes.constData() + start;
    const char *last = bytes.constData() + bytes.size();
    // A second sign ("+-1", "--1") is not a literal.
    if (first == last || *first == '+' || *first == '-')
        return std::nullopt;
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value, format);
    // Out of range: strtod would answer infinity or zero; do the same.
    if (result.ec == std::errc::result_out_of_range) {
        // On overflow, ptr still marks the end of the matched literal, so trailing text such as
        // "1e400abc" is rejected here.
        if (result.ptr != last)
            return std::nullopt;
        // Find whether the exponent was large or small.
        const QByteArray literal(first, last - first);
        // A hex literal has 'p' as its exponent marker, because 'e' is a hex digit. "1e-400"
        // becomes 0.0 and "1e400" becomes infinity. A long digit string with no exponent also
        // becomes infinity.
        const qsizetype e = literal.toLower().indexOf(format == std::chars_format::hex ? 'p' : 'e');
        const bool tiny = e >= 0 && e + 1 < literal.size() && literal.at(e + 1) == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc() || result.ptr != last) {
        return std::nullopt;
    }
    // The sign is applied last, so "-1e400" gives negative infinity and "-1e-400" gives negative
    // zero.
    return negative ? -value : value;
}

QStringList LaunchOptions::problems(const QStringList &arguments)
{
    QStringList found;
    // Index 0 is the executable. Every occurrence is checked, not only the first one that parse()
    // reads.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Single-dash arguments and bare values that no option consumed are not reported.
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        const option_rules::KnownOption *known = option_rules::findOption(argument.toStdString());
        if (!known) {
            found.append(QStringLiteral("unknown option=%1").arg(argument));
            continue;
        }
        if (known->kind == option_rules::Kind::flag)
            continue;
        // This is the same rule as value(): a following "--" argument is the next option, not a
        // value, so "--page --show" reports "--page" as missing its value.
        const bool hasValue = i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--"));
        if (!hasValue) {
            found.append(QStringLiteral("missing value option=%1").arg(argument));
            continue;
        }
        // The pre-increment consumes the value so that the next pass does not treat it as an
        // option name.
        const QString &value = arguments.at(++i);
        const bool readable = known->kind == option_rules::Kind::integer  ? parseInteger(value).has_value()
                              : known->kind == option_rules::Kind::number ? parseDouble(value).has_value()
                                                            : true;
        if (!readable)
            found.append(QStringLiteral("unreadable value option=%1 value=%2").arg(argument, value));
    }
    return found;
}

std::optional<LaunchOptions::DropSimulation> LaunchOptions::parseDropSimulation(const QString &spec)
{
    DropSimulation drop;
    // "pointer/" is eight characters long, hence mid(8).
    drop.pointer = spec.startsWith(QStringLiteral("pointer/"));
    const QString body = drop.pointer ? spec.mid(8) : spec;
    QList<int> numbers;
    // Empty parts are dropped, so "1//2/3" gives three parts.
    for (const QString &part : body.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        // toInt() accepts a leading '+', which is excluded here. A part that fails is skipped
        // without failing the spec, so "2/x/5/7" yields 2, 5 and 7.
        if (ok && !part.startsWith(QLatin1Char('+')))
            numbers.append(value);
    }
    // Four numbers are accepted with or without the pointer prefix; the fourth one sets ratio in
    // both cases.
    if (numbers.size() != 3 && numbers.size() != 4)
        return std::nullopt;
    drop.page = numbers[0];
    drop.from = numbers[1];
    drop.to = numbers[2];
    if (numbers.size() == 4)
        drop.ratio = std::clamp(numbers[3], 0, 100) / 100.0;
    return drop;
}

bool LaunchOptions::wantsHelp(const QStringList &arguments)
{
    return option_rules::wantsHelp(toArguments(arguments));
}

QString LaunchOptions::usage()
{
    return QString::fromStdString(option_rules::usage());
}

QStringList LaunchOptions::arguments(const std::vector<std::string> &bytes)
{
    return fromArguments(bytes);
}

LaunchOptions LaunchOptions::parse()
{
    return parse(QCoreApplication::arguments());
}

LaunchOptions LaunchOptions::parse(const QStringList &arguments)
{
    LaunchOptions o;
    // A flag matches an exact argument anywhere in the list. In "--search --show", value() refuses
    // "--show" as the search text, so search stays empty and show is true.
    const auto flag = [&](const char *option) { return arguments.contains(QLatin1String(option)); };
    const auto text = [&](const char *option) { return value(arguments, QLatin1String(option)); };
    const auto integer = [&](const char *option) -> std::optional<int> {
        const std::optional<QString> raw = text(option);
        if (!raw)
            return std::nullopt;
        const std::optional<qint64> parsed = parseInteger(*raw);
        if (!parsed)
            return std::nullopt;
        return saturatedInt(*parsed);
    };
    const auto number = [&](const char *option) -> std::optional<double> {
        const std::optional<QString> raw = text(option);
        return raw ? parseDouble(*raw) : std::nullopt;
    };

    o.show = flag("--show");
    o.showSettings = flag("--settings");
    // A page that is missing or unreadable falls back to 0. A huge value saturates instead of
    // failing.
    o.page = integer("--page").value_or(0);
    o.search = text("--search").value_or(QString());
    o.scroll = flag("--scroll");
    o.openFolder = flag("--folder");
    // A negative folder page is raised to 0 after saturation.
    o.folderPage = std::max(0, integer("--folder-page").value_or(0));
    o.dumpWindows = flag("--dump-windows");
    o.noAnimation = flag("--no-animation");
    o.lockPage = flag("--lock-page");
    o.noHover = flag("--no-hover");
    o.slideProgress = number("--slide-progress");
    o.dragProgress = number("--drag-progress");
    o.slideDuration = number("--slide-duration");
    o.columns = integer("--columns");
    o.rows = integer("--rows");
    o.sideInset = number("--side-inset");
    o.iconScale = number("--icon-scale");
    o.stateDirectory = text("--state-dir");
    o.importNative = flag("--import-native");
    o.importSource = text("--import-source");
    o.importPath = text("--import-path");
    o.noEventTap = flag("--no-event-tap");
    o.simulateTrigger = text("--simulate-trigger");
    o.listSources = flag("--list-sources");
    o.pageInputSimulation = text("--simulate-page-input");
    o.dropSimulation = text("--simulate-drop");
    o.pinchOverride = text("--pinch");
    o.noLaunchpadNames = flag("--no-launchpad-names");
    o.uninstallPreview = text("--uninstall-preview");
    o.editMode = flag("--edit-mode");
    o.freezeJiggle = flag("--freeze-jiggle");
    o.editSafeUninstall = flag("--edit-safe-uninstall");
    o.editTapFirstBadge = flag("--edit-tap-first-badge");
    o.badgeSide = text("--badge-side");
    o.editViaOption = flag("--edit-via-option");
    o.editReleaseOption = flag("--edit-release-option");
    o.language = text("--language");
    o.settingsTab = integer("--settings-tab");
    o.switchLanguage = text("--switch-language");
    return o;
}

std::optional<QString> LaunchOptions::effectiveStateDirectory() const
{
    return effectiveStateDirectory(QProcessEnvironment::systemEnvironment());
}

std::optional<QString> LaunchOptions::effectiveStateDirectory(const QProcessEnvironment &environment) const
{
    // Bytes all the way: a folder whose name is not UTF-8 is that very
    // folder, not one with U+FFFD in its name.
    std::optional<std::string> fromOption;
    if (stateDirectory)
        fromOption = NativePath::encode(*stateDirectory).toStdString();
    // QProcessEnvironment decodes as the toolkit does; where it holds this
    // process's own value, that value's bytes are the ones it was read from.
    const QString fromEnvironment = environment.value(QStringLiteral("APP_STATE_DIR"));
    QByteArray environmentBytes = NativePath::encode(fromEnvironment);
    // The raw bytes replace the encoded text only when the given environment holds the same
    // decoded value as this process's own variable. Any other environment is encoded from its
    // text.
    if (const QByteArray own = qgetenv("APP_STATE_DIR"); !own.isEmpty() && QFile::decodeName(own) == fromEnvironment)
        environmentBytes = own;
    // The rule makes the result absolute against the current directory. A "--state-dir" with an
    // empty value wins over the variable and names the current directory.
    const std::optional<std::string> directory = option_rules::effectiveStateDirectory(
        fromOption, environmentBytes.toStdString(), option_rules::currentDirectory());
    return directory ? std::optional<QString>(NativePath::decode(*directory)) : std::nullopt;
}

QString LaunchOptions::instanceKey(const QStringList &arguments)
{
    // The state directory is used as the rule returns it, without following symbolic links. The
    // home path is used when neither the option nor the variable names a directory.
    return parse(arguments).effectiveStateDirectory().value_or(QDir::homePath());
}
