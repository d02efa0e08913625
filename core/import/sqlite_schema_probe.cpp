#include "sqlite_schema_probe.h"

#include "launchpad_importer.h"

#include <QStringDecoder>

QStringList SQLiteSchemaProbe::tableNames() const
{
    QStringList names;
    names.reserve(tables.size());
    for (const SQLiteTableSchema &table : tables)
        names.append(table.name);
    return names;
}

const QString &SQLiteSchemaProbe::columnsQuery()
{
    // SQLite's own tables are those whose name begins with "sqlite_" in this
    // very case, as parseTableList() has it: GLOB compares case-sensitively,
    // where LIKE would also drop a store's table named "SQLITE_...".
    static const QString text = QStringLiteral(
        "SELECT hex(m.name), hex(p.name) FROM sqlite_master m, pragma_table_info(m.name) p "
        "WHERE m.type='table' AND m.name NOT GLOB 'sqlite_*' ORDER BY m.name, p.cid;");
    return text;
}

QList<SQLiteTableSchema> SQLiteSchemaProbe::parseColumnsOutput(const QString &output)
{
    // A field that decodes to no bytes or to invalid UTF-8 gives nothing, and that whole line is
    // skipped.
    const auto fromHex = [](const QString &hex) -> std::optional<QString> {
        const QByteArray bytes = QByteArray::fromHex(hex.trimmed().toLatin1());
        if (bytes.isEmpty())
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    };
    QList<SQLiteTableSchema> tables;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Fields are split on the runner's field separator. Hex output never contains it, so each
        // line has exactly the table and column fields.
        const QStringList fields = line.split(LaunchpadImporter::separatorCharacter(), Qt::KeepEmptyParts);
        if (fields.size() < 2)
            continue;
        const std::optional<QString> table = fromHex(fields.at(0));
        const std::optional<QString> column = fromHex(fields.at(1));
        if (!table || !column || column->trimmed().isEmpty())
            continue;
        // Relies on the query's ORDER BY m.name. All rows of one table arrive together, so a new
        // entry starts only when the name changes.
        if (tables.isEmpty() || tables.last().name != *table)
            tables.append(SQLiteTableSchema{*table, {}});
        tables.last().columns.append(column->trimmed());
    }
    return tables;
}

const QString &SQLiteSchemaProbe::tableListQuery()
{
    static const QString text = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;");
    return text;
}

QString SQLiteSchemaProbe::columnInfoQuery(const QString &table)
{
    return QStringLiteral("PRAGMA table_info(") + quote(table) + QStringLiteral(");");
}

QString SQLiteSchemaProbe::quote(const QString &name)
{
    QString inner = name;
    // Doubling inner quotes escapes them: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList SQLiteSchemaProbe::parseTableList(const QString &output)
{
    QStringList names;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.trimmed();
        // Skips SQLite's own tables, matching "sqlite_" case-sensitively like the GLOB in
        // columnsQuery().
        if (name.isEmpty() || name.startsWith(QLatin1String("sqlite_")))
            continue;
        names.append(name);
    }
    return names;
}

QStringList SQLiteSchemaProbe::parseColumns(const QString &output)
{
    QStringList names;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = line.split(LaunchpadImporter::separatorCharacter(), Qt::KeepEmptyParts);
        // Falls back to '|', sqlite3's default separator, for output from a runner that did not
        // use the unit separator. Field 1 of a table_info row is the column name.
        if (fields.size() < 2)
            fields = line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        if (fields.size() < 2)
            continue;
        const QString name = fields.at(1).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

SQLiteSchemaProbe SQLiteSchemaProbe::probe(const QString &database, const SQLRunner &runner)
{
    SQLiteSchemaProbe result;
    // Without a runner the probe is empty, with no tables.
    if (!runner)
        return result;
    // A successful query that lists no tables still returns here, and the per-table fallback does
    // not run.
    if (const std::optional<QString> all = runner(database, columnsQuery())) {
        result.tables = parseColumnsOutput(*all);
        return result;
    }
    const std::optional<QString> list = runner(database, tableListQuery());
    if (!list)
        return result;
    // Only the first kMaxProbedTables names, in name order, are asked about.
    for (const QString &name : parseTableList(*list).mid(0, kMaxProbedTables)) {
        const std::optional<QString> info = runner(database, columnInfoQuery(name));
        if (!info)
            continue;
        const QStringList columns = parseColumns(*info);
        if (columns.isEmpty())
            continue;
        result.tables.append(SQLiteTableSchema{name, columns});
    }
    return result;
}
