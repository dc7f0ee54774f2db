/*
 * Builds the catalogue SQL text from ViewChoices. Three templates (the record list, the records of
 * one group, and the group list with counts) share one column list and the lookup joins;
 * fillTemplate puts the WHERE part, the order, the lookup table and its key column into their
 * placeholders. CatalogueCondition joins the search condition and the flag filters with AND, and
 * the same condition feeds the list statements, the single-record statement and the callers of
 * CatalogueFrom. Out-of-range field and mode choices go through the sanitize functions before use.
 */
#include "QueryBuilder.h"

#include "CatalogueField.h"
#include "SqlText.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr const char *RecordColumns =
    R"(SELECT "wid", "name", "age", "strength", "price", "rating", "volume", "nose", "taste", "finish", "comment", "url", LOCATIONS."value" as "Alocation", DISTILLERIES."value" as "Adistillery", CATEGORIES."value" as "Acategory", TYPES."value" as "Atype", GROUPS."value" as "Agroup", BOTTLERS."value" as "Abottler", COLORS."value" as "Acolor","img", "bookmark", "wish", "dateadded", "datetasted", "bfyb", "ppl", "distilled", "bottled")";

constexpr const char *LookupJoins =
    R"( FROM whisky LEFT OUTER JOIN LOCATIONS ON (LOCATIONS."lid" = WHISKY."location") LEFT OUTER JOIN DISTILLERIES ON (DISTILLERIES."did" = WHISKY."distillery") LEFT OUTER JOIN CATEGORIES ON (CATEGORIES."cid" = WHISKY."cat") LEFT OUTER JOIN TYPES ON (TYPES."tid" = WHISKY."type") LEFT OUTER JOIN GROUPS ON (GROUPS."gid" = WHISKY."group") LEFT OUTER JOIN BOTTLERS ON (BOTTLERS."bid" = WHISKY."bottler") LEFT OUTER JOIN COLORS ON (COLORS."clid" = WHISKY."color"))";

// Unlike RecordColumns, it names the category "Acat" and adds every lookup key column, so the
// outer group statement can join its table on WHISKY."%id" from this inner select.
constexpr const char *GroupInnerColumns =
    R"(SELECT "wid", "name", "age", "strength", "price", "rating", "volume", "nose", "taste", "finish", "comment", "url", LOCATIONS."value" as "Alocation", DISTILLERIES."value" as "Adistillery", CATEGORIES."value" as "Acat", TYPES."value" as "Atype", GROUPS."value" as "Agroup", BOTTLERS."value" as "Abottler", COLORS."value" as "Acolor","img", "bookmark", "wish", "dateadded", "datetasted", "bfyb", "ppl", "distilled", "bottled", LOCATIONS."lid", DISTILLERIES."did", CATEGORIES."cid", TYPES."tid", GROUPS."gid", BOTTLERS."bid", COLORS."clid")";

QString recordListTemplate()
{
    // %w is either empty or a whole "WHERE ..." clause; %o is the ORDER BY expression.
    return QLatin1String(RecordColumns) + QLatin1String(LookupJoins) +
           QLatin1String(" %w ORDER BY %o");
}

QString groupRecordsTemplate()
{
    // Here the WHERE already exists, so %w must start with AND; %v is "= n" or "IS NULL".
    return QLatin1String(RecordColumns) + QLatin1String(LookupJoins) +
           QLatin1String(R"( WHERE (%t."%id" %v) %w ORDER BY %o)");
}

QString groupListTemplate()
{
    // The filtered records become a derived table named WHISKY; each is left joined to its lookup
    // row and counted once per (vid, val). Records without a lookup row fall into one group whose
    // vid and val are NULL.
    return QLatin1String(
               R"(SELECT GROUPTABLE."%id" vid, GROUPTABLE."value" val, COUNT(DISTINCT WHISKY."wid") vcount FROM ( )") +
           QLatin1String(GroupInnerColumns) + QLatin1String(LookupJoins) +
           QLatin1String(
               R"( %w ORDER BY %o ) AS WHISKY LEFT OUTER JOIN %t AS GROUPTABLE ON (GROUPTABLE."%id" = WHISKY."%id") GROUP BY vid, val ORDER BY val)");
}

using Substitutions = std::initializer_list<std::pair<QLatin1String, QString>>;

// Replaces every placeholder of the template in one pass, so text put in by one placeholder is
// never taken for another (a find text holding "%o" stays as typed). Longer names are tried
// first: "%id" before "%i...".
QString fillTemplate(const QString &templ, Substitutions substitutions)
{
    QString out;
    out.reserve(templ.size() + 256);
    qsizetype i = 0;
    while (i < templ.size()) {
        const qsizetype percent = templ.indexOf(u'%', i);
        if (percent < 0) {
            out += QStringView(templ).mid(i);
            break;
        }
        out += QStringView(templ).mid(i, percent - i);
        const QStringView rest = QStringView(templ).mid(percent + 1);
        bool replaced = false;
        // The first name, in the caller's order, that the text after the % starts with is used.
        for (const auto &[name, value] : substitutions) {
            if (rest.startsWith(name)) {
                out += value;
                // Scanning resumes after the name, so a substituted value is never scanned again.
                i = percent + 1 + name.size();
                replaced = true;
                break;
            }
        }
        // An unknown placeholder such as "%x" is copied as it stands.
        if (!replaced) {
            out += u'%';
            i = percent + 1;
        }
    }
    return out;
}

// Trimmed, so "> 12" and "10 - 20" take spaces around the numbers.
QString wholeNumber(const QString &text) { return db::IntToSql(text.trimmed()); }

QString flagFilter(const char *column, int mode)
{
    // Mode 1 selects the flag value -1 and any other mode 0; for example wishMode 2 gives ("wish"
    // = 0).
    return QStringLiteral(R"(("%1" = %2))")
        .arg(QLatin1String(column), QString::number(mode == 1 ? -1 : 0));
}

// Records with an open bottle opened long ago or nearly empty. A catalogue without the bottle
// table has no open bottle, and the table cannot be named there.
QString drinkSoonFilter(const ViewChoices &choices)
{
    if (!choices.bottleStates)
        return QStringLiteral("(1 = 0)");
    return QStringLiteral(
               R"((EXISTS (SELECT 1 FROM %1 BOTTLE WHERE BOTTLE."wid" = WHISKY."wid" AND BOTTLE."state" = %2 AND (BOTTLE."opened" < DATEADD(-%3 MONTH TO CURRENT_DATE) OR BOTTLE."fill" <= %4))))")
        .arg(QLatin1String(db::BottleTableName), QString::number(int(db::BottleStage::Open)),
             QString::number(sanitizeDrinkSoonMonths(choices.drinkSoonMonths)),
             QString::number(sanitizeDrinkSoonFill(choices.drinkSoonFill)));
}

void appendCondition(QString &condition, const QString &part)
{
    if (!condition.isEmpty())
        condition += QLatin1String(" AND ");
    condition += part;
}

} // namespace

QString CatalogueSearchCondition(const ViewChoices &choices)
{
    QString t = choices.findText;
    // Quotes are doubled so the text stays one SQL literal; empty text means no search condition.
    t.replace(u'\'', QLatin1String("''"));
    if (t.isEmpty())
        return {};
    const int field = sanitizeSearchField(choices.SearchField);
    const QString e = QLatin1String(catalogueField(field).filterExpression);
    if (isTextField(field))
        return QStringLiteral("%1 CONTAINING '%2'").arg(e, t);

    const QChar first = t.front();
    // A leading > or < compares with the rest as a number, e.g. ">12" gives `e > '…'` with the
    // rest through db::IntToSql.
    if (first == u'>' || first == u'<')
        return QStringLiteral("%1 %2 '%3'").arg(e, QString(first), wholeNumber(t.mid(1)));
    const qsizetype hyphen = t.indexOf(u'-');
    // A hyphen at index 0 is a minus sign, not a range, so "-5" falls through to the equality
    // below; "10-20" becomes a closed range.
    if (hyphen >= 1) {
        return QStringLiteral("(%1 >= '%2') AND (%1 <= '%3')")
            .arg(e, wholeNumber(t.left(hyphen)), wholeNumber(t.mid(hyphen + 1)));
    }
    // No trimming here: the whole text must be the number.
    return QStringLiteral("%1 = '%2'").arg(e, db::IntToSql(t));
}

QString CatalogueCondition(const ViewChoices &choices)
{
    QString condition = CatalogueSearchCondition(choices);
    // Mode 0 adds no filter; tasteMode 2 keeps tasted records and 1 untasted ones.
    const int bookMode = sanitizeFilterMode(choices.bookMode);
    const int wishMode = sanitizeFilterMode(choices.wishMode);
    const int tasteMode = sanitizeFilterMode(choices.tasteMode);
    if (bookMode != 0)
        appendCondition(condition, flagFilter("bookmark", bookMode));
    if (wishMode != 0)
        appendCondition(condition, flagFilter("wish", wishMode));
    if (tasteMode == 2)
        appendCondition(condition, QStringLiteral(R"(("datetasted" IS NOT NULL))"));
    else if (tasteMode == 1)
        appendCondition(condition, QStringLiteral(R"(("datetasted" IS NULL))"));
    // drinkMode is compared as given: only the value 1 adds the filter.
    if (choices.drinkMode == 1)
        appendCondition(condition, drinkSoonFilter(choices));
    return condition;
}

QString CatalogueOrder(const ViewChoices &choices)
{
    // The sort expression comes from the field table, like the search expression, so both name the
    // same columns.
    QString order =
        QLatin1String(catalogueField(sanitizeSortField(choices.SortField)).filterExpression);
    if (choices.sortDescending)
        order += QLatin1String(" DESC");
    return order;
}

// LookupJoins starts with a space, hence the trim.
QString CatalogueFrom() { return QLatin1String(LookupJoins).trimmed(); }

QString CatalogueFrom(const ViewChoices &choices)
{
    // Joins only the table that the search condition's expression reads; with no find text there
    // is no search condition and nothing to join.
    QString from = QStringLiteral("FROM whisky");
    if (choices.findText.isEmpty())
        return from;
    const auto kind = lookupKindOfField(sanitizeSearchField(choices.SearchField));
    if (!kind)
        return from;
    const db::LookupKindInfo &info = db::lookupInfo(*kind);
    return from + QStringLiteral(R"( LEFT OUTER JOIN %1 ON (%1."%2" = WHISKY."%3"))")
                      .arg(QLatin1String(info.table), QLatin1String(info.keyColumn),
                           QLatin1String(info.recordColumn));
}

QString BuildCatalogueQuery(const ViewChoices &choices, int groupSelector, bool withinGroup,
                            int groupId)
{
    // Condition and order are the same in all three statements.
    const QString condition = CatalogueCondition(choices);
    const QString order = CatalogueOrder(choices);
    const auto kind = lookupKindOfField(sanitizeGroupField(choices.GroupField));

    // A group field without a lookup kind falls back to the flat record list, as a negative
    // selector does.
    if (groupSelector < 0 || !kind) {
        const QString where =
            condition.isEmpty() ? QString() : QStringLiteral("WHERE %1").arg(condition);
        return fillTemplate(recordListTemplate(),
                            {{QLatin1String("w"), where}, {QLatin1String("o"), order}});
    }

    const auto &lookup = db::lookupInfo(*kind);
    const QString table = QLatin1String(lookup.table);
    const QString id = QLatin1String(lookup.keyColumn);
    if (withinGroup) {
        const QString where =
            condition.isEmpty() ? QString() : QStringLiteral("AND (%1)").arg(condition);
        // A negative groupId selects records whose key is NULL, the group the group list returns
        // with vid NULL.
        const QString value =
            groupId >= 0 ? QStringLiteral("= %1").arg(groupId) : QStringLiteral("IS NULL");
        return fillTemplate(groupRecordsTemplate(), {{QLatin1String("v"), value},
                                                     {QLatin1String("t"), table},
                                                     {QLatin1String("id"), id},
                                                     {QLatin1String("w"), where},
                                                     {QLatin1String("o"), order}});
    }
    const QString where =
        condition.isEmpty() ? QString() : QStringLiteral("WHERE %1").arg(condition);
    return fillTemplate(groupListTemplate(), {{QLatin1String("t"), table},
                                              {QLatin1String("id"), id},
                                              {QLatin1String("w"), where},
                                              {QLatin1String("o"), order}});
}

QString BuildRecordQuery(const ViewChoices &choices, qint32 wid)
{
    QString sql = QLatin1String(RecordColumns);
    // The group id column is added only when grouping, between the columns and the FROM clause.
    if (const auto kind = lookupKindOfField(sanitizeGroupField(choices.GroupField))) {
        const auto &lookup = db::lookupInfo(*kind);
        sql += QStringLiteral(R"(, %1."%2" AS "%3")")
                   .arg(QLatin1String(lookup.table), QLatin1String(lookup.keyColumn),
                        QLatin1String(RecordGroupIdColumn));
    }
    sql += QLatin1String(LookupJoins);
    // The choices' condition is added after the wid test, so a record that no longer matches gives
    // no row.
    sql += QStringLiteral(R"( WHERE (WHISKY."wid" = %1))").arg(wid);
    const QString condition = CatalogueCondition(choices);
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(condition);
    return sql;
}
