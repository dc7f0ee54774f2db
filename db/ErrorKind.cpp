/*
 * Sorts a DbError into an ErrorKind by its engine codes, taken in the order the engine gave them;
 * the first code in the conflict, connection, privilege or cancel groups decides. A missing
 * database needs both I/O codes, and anything else, including errors without codes, is Other.
 */
#include "ErrorKind.h"

#include <ibase.h>

namespace db {

ErrorKind KindOf(const DbError &e)
{
    const QList<long> &codes = e.engineCodes();
    for (long code : codes) {
        switch (code) {
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_timeout: return ErrorKind::UpdateConflict;
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_conn_lost:
        case isc_lost_db_connection:
        case isc_att_shutdown:
        case isc_shutdown: return ErrorKind::ConnectionLost;
        case isc_no_priv:
        case isc_dyn_no_priv: return ErrorKind::NoPermission;
        case isc_cancelled: return ErrorKind::Cancelled;
        default: break;
        }
    }
    if (codes.contains(isc_io_error) && codes.contains(isc_io_open_err))
        return ErrorKind::MissingDatabase;
    return ErrorKind::Other;
}

} // namespace db
