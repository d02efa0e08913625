/*
 * Chooses, from a probed schema, the table and columns most likely to hold a launcher layout, and
 * builds the query that reads it. A column's score for a role is the heaviest keyword its
 * lowercased name contains. pick() keeps the best column for each role, and select() ranks the
 * non-bookkeeping tables by their identifier column plus bonuses for the other roles. rowsQuery()
 * then reads the winning table as identifier, order, page and group fields.
 */
#include "sqlite_column_plan.h"

#include "sqlite_tool_runner.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

struct Keyword
{
    const char *text;
    int weight;
};

const std::vector<Keyword> &keywords(SQLiteColumnPlan::Role role)
{
    static const std::vector<Keyword> bundle = {
        {"bundleid", 100}, {"bundleidentifier", 100}, {"bundle", 90}, {"identifier", 70}, {"appid", 65},
        {"package", 60},   {"path", 45},              {"url", 35},    {"uri", 35},        {"name", 12},
    };
    static const std::vector<Keyword> order = {
        {"ordering", 100}, {"order", 95},    {"sortorder", 95}, {"index", 70},
        {"position", 70},  {"rank", 60},     {"sequence", 60},  {"rowid", 20},
    };
    static const std::vector<Keyword> page = {
        {"pageindex", 100}, {"pagenumber", 100}, {"page", 90}, {"zpage", 90},
    };
    static const std::vector<Keyword> group = {
        {"foldername", 100}, {"groupname", 100}, {"group", 90}, {"folder", 90},
        {"category", 75},    {"collection", 55}, {"list", 40},
    };
    switch (role) {
    case SQLiteColumnPlan::Role::bundle: return bundle;
    case SQLiteColumnPlan::Role::order: return order;
    case SQLiteColumnPlan::Role::page: return page;
    case SQLiteColumnPlan::Role::group: return group;
    }
    // Reached only for a value outside the four roles, which then scores with the identifier
    // keywords.
    return bundle;
}

// Tables of store bookkeeping that never hold the layout.
const QSet<QString> &metadataNames()
{
    static const QSet<QString> names = {
        QStringLiteral("z_metadata"), QStringLiteral("z_modelcache"), QStringLiteral("z_primarykey"),
        QStringLiteral("dbinfo"),     QStringLiteral("app_sources"),  QStringLiteral("removed_apps"),
    };
    return names;
}

QString quote(const QString &name)
{
    return SQLiteSchemaProbe::quote(name);
}

QString cleaned(const QString &expression)
{
    return SQLiteToolRunner::cleanedColumn(expression);
}

} // namespace

int SQLiteColumnPlan::score(const QString &column, Role role)
{
    const QString lower = column.toLower();
    int best = 0;
    for (const Keyword &keyword : keywords(role)) {
        // The match is on substrings, so "ZORDERING" scores 100 as order and "placeholder" scores
        // 90 as group. The weight test comes first, so a keyword that cannot raise the score is
        // not searched for.
        if (keyword.weight > best && lower.contains(QLatin1String(keyword.text)))
            best = keyword.weight;
    }
    return best;
}

std::optional<QString> SQLiteColumnPlan::pick(const QStringList &columns, Role role)
{
    std::optional<QString> kept;
    int keptScore = 0;
    for (const QString &column : columns) {
        const int value = score(column, role);
        // A column matching no keyword is never kept, so a table with none yields nothing for that
        // role.
        if (value == 0)
            continue;
        // On equal scores the shorter name wins. At equal length the column met first stays.
        if (!kept || value > keptScore || (value == keptScore && column.size() < kept->size())) {
            kept = column;
            keptScore = value;
        }
    }
    return kept;
}

std::optional<SQLiteColumnPlan> SQLiteColumnPlan::select(const SQLiteSchemaProbe &schema)
{
    std::vector<std::pair<SQLiteColumnPlan, int>> plans;
    for (const SQLiteTableSchema &table : schema.tables) {
        const QString lowerName = table.name.toLower();
        if (metadataNames().contains(lowerName))
            continue;
        const std::optional<QString> bundle = pick(table.columns, Role::bundle);
        if (!bundle)
            continue;
        // The threshold of 35 still admits url and uri columns. Only a match on "name" alone (12)
        // is dropped.
        const int bundleScore = score(*bundle, Role::bundle);
        // A column that only looks like a display name is no identifier.
        if (bundleScore < 35)
            continue;
        SQLiteColumnPlan plan{table.name, *bundle, pick(table.columns, Role::order), pick(table.columns, Role::page),
                              pick(table.columns, Role::group)};
        // For example, a table "apps" with bundleid, ordering and pageindex totals 100 + 30 + 20 +
        // 10 (the hint) = 160. The same table without ordering totals 100 + 20 + 10 - 25 = 105.
        int total = bundleScore;
        if (plan.order)
            total += 30;
        if (plan.page)
            total += 20;
        if (plan.group)
            total += 15;
        // At most one name hint counts, however many the name holds.
        for (const char *hint : {"app", "item", "page", "entry"}) {
            if (lowerName.contains(QLatin1String(hint))) {
                total += 10;
                break;
            }
        }
        // With the bonus it forgoes, a missing order column costs 55 against a table that has one.
        if (!plan.order)
            total -= 25;
        plans.emplace_back(std::move(plan), total);
    }
    if (plans.empty())
        return std::nullopt;
    // Ties on score go to the table whose name sorts first, so the choice does not depend on the
    // probe's table order.
    std::stable_sort(plans.begin(), plans.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first.table < b.first.table;
    });
    return plans.front().first;
}

QString SQLiteColumnPlan::detail() const
{
    QString text = table + QLatin1Char('(') + bundle;
    if (order)
        text += QStringLiteral(",order=") + *order;
    if (page)
        text += QStringLiteral(",page=") + *page;
    if (group)
        text += QStringLiteral(",group=") + *group;
    return text + QLatin1Char(')');
}

QString SQLiteColumnPlan::rowsQuery() const
{
    // The fields, in this order, are identifier, order, page and group. cleanedColumn() turns NULL
    // into '' and replaces line breaks, tabs and U+001F with spaces, so each row stays one line
    // with four fields. An order that is NULL or cannot be cast becomes 0.
    const QStringList fields = {
        cleaned(quote(bundle)),
        order ? QStringLiteral("ifnull(cast(") + quote(*order) + QStringLiteral(" as real), 0)") : QStringLiteral("0"),
        page ? cleaned(quote(*page)) : QStringLiteral("''"),
        group ? cleaned(quote(*group)) : QStringLiteral("''"),
    };
    // Sorts by page as text, then by order, then by identifier. Page "10" therefore comes before
    // "2", which orderPagesNumerically() corrects later.
    return QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quote(table) +
           QStringLiteral(" ORDER BY 3, 2, 1;");
}
