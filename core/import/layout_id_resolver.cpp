#include "layout_id_resolver.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max();

// A key equal for two texts exactly when QString::compare() without case
// finds them equal: that compares code unit by code unit, each folded as a
// code point (a low surrogate with the high one before it), and so does this.
QString foldedKey(const QString &text)
{
    QString key;
    key.reserve(text.size() * 2);
    char16_t last = 0;
    for (const QChar unit : text) {
        char32_t code = unit.unicode();
        if (QChar::isLowSurrogate(code) && QChar::isHighSurrogate(last))
            code = QChar::surrogateToUcs4(last, char16_t(code));
        last = unit.unicode();
        const char32_t folded = QChar::toCaseFolded(code);
        key.append(QChar(char16_t(folded >> 16)));
        key.append(QChar(char16_t(folded & 0xFFFF)));
    }
    return key;
}

// Keeps the first place a key was seen at. An empty text names nothing: an
// application without a name or path must not be matched by an input that
// reduces to nothing (such as "/.app").
void keepFirst(QHash<QString, qsizetype> &index, const QString &text, const QString &key, qsizetype place)
{
    if (!text.isEmpty() && !index.contains(key))
        index.insert(key, place);
}

} // namespace

QString LayoutIDResolver::lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 1 && path.at(0) == QLatin1Char('/'))
        return QStringLiteral("/");
    const QStringView trimmed = QStringView(path).left(end);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return trimmed.mid(slash + 1).toString();
}

QString LayoutIDResolver::baseName(const QString &path)
{
    const QString component = lastPathComponent(path);
    if (component.endsWith(QLatin1String(".app")))
        return component.chopped(4);
    return component;
}

QString LayoutIDResolver::resolve(const QString &identifier, const QList<AppItem> &apps)
{
    return Index(apps).resolve(identifier);
}

LayoutIDResolver::Index::Index(const QList<AppItem> &apps) : m_apps(apps)
{
    m_stableIDs.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const AppItem &app = apps.at(i);
        m_stableIDs.insert(app.stableID());
        const QString component = lastPathComponent(app.path);
        keepFirst(m_byPath, app.path, app.path, i);
        keepFirst(m_byComponent, component, component, i);
        keepFirst(m_byFoldedName, app.name, foldedKey(app.name), i);
        keepFirst(m_byFoldedComponent, component, foldedKey(component), i);
    }
}

QString LayoutIDResolver::Index::resolve(const QString &identifier) const
{
    const QString text = identifier.trimmed();
    if (text.isEmpty())
        return QString();

    if (m_stableIDs.contains(text))
        return text;

    // The first application that passes either of two tests.
    const auto first = [this](qsizetype a, qsizetype b) {
        const qsizetype place = std::min(a, b);
        return place == kNone ? std::optional<QString>() : std::optional<QString>(m_apps.at(place).stableID());
    };
    if (text.startsWith(QLatin1Char('/')) || text.endsWith(QLatin1String(".app"))) {
        if (const auto found = m_byPath.constFind(text); found != m_byPath.constEnd())
            return m_apps.at(*found).stableID();
        const QString component = lastPathComponent(text);
        const QString base = baseName(text);
        if (const std::optional<QString> id =
                first(m_byComponent.value(component, kNone), m_byFoldedName.value(foldedKey(base), kNone)))
            return *id;
    }

    const QString bundleFileName = text + QStringLiteral(".app");
    if (const std::optional<QString> id = first(m_byFoldedName.value(foldedKey(text), kNone),
                                                m_byFoldedComponent.value(foldedKey(bundleFileName), kNone)))
        return *id;
    return text;
}
