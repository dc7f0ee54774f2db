#pragma once

#include "BottleState.h"
#include "Connection.h"
#include "Query.h"
#include "Script.h"
#include "Transaction.h"

namespace db {

// The one connection with its shared transactions and statements. Created once at start and handed
// to whatever needs the catalogue; members are declared so that statements go before their
// transactions and the connection last.
//
// ReadTransaction (read committed, read-only) serves the reads made while the user's work may be
// pending in MainTransaction: thumbnails, the picture popup, the lists of the record dialog. A read
// that fails there ends only ReadTransaction, never the pending writes.
struct CatalogueSession {
    Connection CatalogueDb;
    Transaction MainTransaction{CatalogueDb};
    Query MainQuery{MainTransaction};
    // The writes repeated per record and per command, kept prepared (values bound, never in the
    // text).
    StatementCache Statements{MainTransaction};
    Transaction ExportTransaction{CatalogueDb};
    Query ExportQuery{ExportTransaction};
    Script DdlScript{MainTransaction};
    Transaction ReadTransaction{CatalogueDb, Transaction::Kind::Read};
    Query ReadQuery{ReadTransaction};
    BottleTableCheck Bottles;
};

} // namespace db
