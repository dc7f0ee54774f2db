/*
 * Reads the declared limits of every stored user column from the system tables in one query. It
 * keeps integer-based exact numbers and text columns, skips every other type, and files each kept
 * column in the hash under "TABLE.column".
 */
#include "ColumnLimits.h"

#include "CatalogueSession.h"

#include <cmath>

namespace db {

namespace {

// RDB$FIELD_TYPE of the exact number and text types.
constexpr int SmallIntType = 7;
constexpr int IntegerType = 8;
constexpr int BigIntType = 16;
constexpr int CharType = 14;
constexpr int VarCharType = 37;

// Only the three integer types reach this, so the default case is the BIGINT limit.
double largestStored(int type)
{
    switch (type) {
    case SmallIntType: return 32767;
    case IntegerType: return 2147483647;
    default: return 9223372036854775807.0;
    }
}

} // namespace

ColumnLimits ReadColumnLimits(CatalogueSession &s)
{
    ColumnLimits limits;
    if (!s.CatalogueDb.isConnected())
        return limits;
    Transaction transaction(s.CatalogueDb);
    Query q(transaction);
    q.setSql(QStringLiteral(
        "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
        "COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(f.RDB$CHARACTER_LENGTH, 0) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$COMPUTED_BLR IS NULL"));
    for (q.open(); !q.eof(); q.next()) {
        const int type = int(q.asInteger(2));
        ColumnLimit limit;
        if (type == SmallIntType || type == IntegerType || type == BigIntType) {
            limit.number = true;
            // The schema stores scale as zero or negative, so it is negated into digits after the
            // point: an INTEGER column with scale -2 gives scale 2 and max 2147483647 / 100 =
            // 21474836.47.
            limit.scale = -int(q.asInteger(3));
            limit.max = largestStored(type) / std::pow(10.0, limit.scale);
        } else if (type == CharType || type == VarCharType) {
            limit.characters = int(q.asInteger(4));
        } else {
            continue;
        }
        limits.insert(q.asString(0) + u'.' + q.asString(1), limit);
    }
    q.close();
    transaction.commit();
    return limits;
}

} // namespace db
