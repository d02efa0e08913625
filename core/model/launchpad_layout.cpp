/*
 * Converts the exchange form of a system launcher layout to and from JSON, and answers counting
 * questions about it. A layout is an object whose "pages" array holds page objects, and each page
 * has an "entries" array. An entry may carry a "bundleID" string and/or a "folder" object with
 * "id", "name" and "bundleIDs". Reading is all or nothing: through arrayOf, one unreadable folder,
 * entry or page rejects the whole layout. The counting methods walk pages and entries in order,
 * and they differ in how they treat repeated ids.
 */
#include "launchpad_layout.h"

#include <QJsonArray>
#include <QSet>

namespace {

// Every item of `value`, an array, each read by `read`; nothing when `value`
// is no array or any item is unreadable: one bad item rejects the whole list,
// for every list of the exchange value alike.
template <typename Item, typename Read>
std::optional<QList<Item>> arrayOf(const QJsonValue &value, Read read)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Item> result;
    for (const QJsonValue &item : value.toArray()) {
        std::optional<Item> part = read(item);
        if (!part)
            return std::nullopt;
        result.append(std::move(*part));
    }
    return result;
}

std::optional<QStringList> stringArray(const QJsonValue &value)
{
    // Only strings pass. A number or null among the ids rejects the whole list.
    return arrayOf<QString>(value, [](const QJsonValue &item) -> std::optional<QString> {
        if (!item.isString())
            return std::nullopt;
        return item.toString();
    });
}

// A page or a layout: an object with one member, `key`, the list of its parts.
template <typename Item>
QJsonObject listObject(const QString &key, const QList<Item> &items)
{
    QJsonArray array;
    for (const Item &item : items)
        array.append(item.toJson());
    return QJsonObject{{key, array}};
}

template <typename Item>
std::optional<QList<Item>> listFromObject(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        return std::nullopt;
    // A missing key yields an undefined value, which is no array, so the object is rejected.
    // Members other than the key are ignored.
    return arrayOf<Item>(value.toObject().value(key), &Item::fromJson);
}

} // namespace

QJsonObject LaunchpadFolder::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("bundleIDs"), QJsonArray::fromStringList(bundleIDs)}};
}

std::optional<LaunchpadFolder> LaunchpadFolder::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const std::optional<QStringList> members = stringArray(object.value(QStringLiteral("bundleIDs")));
    // All three members must be present with the right type. An empty "bundleIDs" array is
    // accepted.
    if (!id.isString() || !name.isString() || !members)
        return std::nullopt;
    return LaunchpadFolder{id.toString(), name.toString(), *members};
}

QJsonObject LaunchpadEntry::toJson() const
{
    QJsonObject object;
    // Each member is written only when set. An entry with neither becomes an empty object, and one
    // with both writes both.
    if (bundleID)
        object.insert(QStringLiteral("bundleID"), *bundleID);
    if (folder)
        object.insert(QStringLiteral("folder"), folder->toJson());
    return object;
}

std::optional<LaunchpadEntry> LaunchpadEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    LaunchpadEntry entry;
    const QJsonValue bundleID = object.value(QStringLiteral("bundleID"));
    // An absent or null "bundleID" leaves it unset, while any other non-string rejects the entry.
    // An empty object therefore reads back as an entry with neither member.
    if (!bundleID.isUndefined() && !bundleID.isNull()) {
        if (!bundleID.isString())
            return std::nullopt;
        entry.bundleID = bundleID.toString();
    }
    const QJsonValue folder = object.value(QStringLiteral("folder"));
    if (!folder.isUndefined() && !folder.isNull()) {
        // A folder present but malformed rejects the entry, and through arrayOf its page and the
        // whole layout.
        entry.folder = LaunchpadFolder::fromJson(folder);
        if (!entry.folder)
            return std::nullopt;
    }
    return entry;
}

QJsonObject LaunchpadPage::toJson() const
{
    return listObject(QStringLiteral("entries"), entries);
}

std::optional<LaunchpadPage> LaunchpadPage::fromJson(const QJsonValue &value)
{
    std::optional<QList<LaunchpadEntry>> entries = listFromObject<LaunchpadEntry>(value, QStringLiteral("entries"));
    if (!entries)
        return std::nullopt;
    return LaunchpadPage{std::move(*entries)};
}

// Also true when there are no pages at all, or when every page is empty.
bool LaunchpadLayout::isEmpty() const
{
    for (const LaunchpadPage &page : pages) {
        if (!page.entries.isEmpty())
            return false;
    }
    return true;
}

int LaunchpadLayout::folderCount() const
{
    int count = 0;
    for (const LaunchpadPage &page : pages) {
        for (const LaunchpadEntry &entry : page.entries)
            count += entry.isFolder() ? 1 : 0;
    }
    return count;
}

QStringList LaunchpadLayout::folderNames() const
{
    QStringList names;
    for (const LaunchpadPage &page : pages) {
        for (const LaunchpadEntry &entry : page.entries) {
            // In page order, with repeated names kept.
            if (entry.folder)
                names.append(entry.folder->name);
        }
    }
    return names;
}

QStringList LaunchpadLayout::allBundleIDs() const
{
    QStringList result;
    QSet<QString> seen;
    const auto add = [&](const QString &id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            result.append(id);
        }
    };
    // Ids come out in first-seen order, once each. An entry carrying both members contributes only
    // its bundleID.
    for (const LaunchpadPage &page : pages) {
        for (const LaunchpadEntry &entry : page.entries) {
            if (entry.bundleID) {
                add(*entry.bundleID);
            } else if (entry.folder) {
                for (const QString &id : entry.folder->bundleIDs)
                    add(id);
            }
        }
    }
    return result;
}

int LaunchpadLayout::appCount() const
{
    int count = 0;
    for (const LaunchpadPage &page : pages) {
        for (const LaunchpadEntry &entry : page.entries) {
            // Counts every occurrence, and an entry with both members counts both. With "a" loose
            // and also in a folder of a and b, this gives 3 while allBundleIDs() has 2.
            if (entry.bundleID)
                ++count;
            if (entry.folder)
                count += int(entry.folder->bundleIDs.size());
        }
    }
    return count;
}

QJsonObject LaunchpadLayout::toJson() const
{
    return listObject(QStringLiteral("pages"), pages);
}

std::optional<LaunchpadLayout> LaunchpadLayout::fromJson(const QJsonValue &value)
{
    // A value without a "pages" array is rejected outright rather than read as no pages.
    std::optional<QList<LaunchpadPage>> pages = listFromObject<LaunchpadPage>(value, QStringLiteral("pages"));
    if (!pages)
        return std::nullopt;
    return LaunchpadLayout{std::move(*pages)};
}
