#include "DaoWalk.h"

#include "DaoDatabase.h"
#include "DaoException.h"
#include "DaoStatement.h"

CDaoWalk::CDaoWalk(CDaoDatabase* database) {
    if (database == nullptr || !database->IsOpen() || database->InTransaction()) return;
    try {
        // Deferred: a walk that only reads takes no write lock.
        ExecuteSql(database->Connection(), "BEGIN");
        database_ = database;
    } catch (const CDaoException&) {
    }
}

CDaoWalk::~CDaoWalk() {
    // SQLite may have ended the transaction itself (a full disk).
    if (database_ == nullptr || !database_->InTransaction()) return;
    try {
        database_->CommitTrans();
        return;
    } catch (const CDaoException&) {
    }
    try {
        database_->Rollback();
    } catch (const CDaoException&) {
    }
}
