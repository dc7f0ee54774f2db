#pragma once

#include "Connection.h"
#include "Query.h"
#include "Script.h"
#include "Transaction.h"

namespace db {

// The one connection with its shared transactions and statements. Created once at start and handed
// to whatever needs the catalogue; members are declared so that statements go before their
// transactions and the connection last.
struct CatalogueSession {
    Connection CatalogueDb;
    Transaction MainTransaction{CatalogueDb};
    Query MainQuery{MainTransaction};
    Transaction ExportTransaction{CatalogueDb};
    Query ExportQuery{ExportTransaction};
    Script DdlScript{MainTransaction};
};

} // namespace db
