// One transaction over a walk of many rows of a record set: SQLite then
// takes its lock and checks the file once for the walk instead of once for
// every row read, and writes the walk's changes with one sync. What the walk
// did stays done, also when it ends early: the end commits (a commit that
// fails rolls back, as a row's own would have failed). Where a transaction
// is already open, or none can be begun, the walk runs as it would alone.
#pragma once

class CDaoDatabase;

class CDaoWalk {
public:
    explicit CDaoWalk(CDaoDatabase* database);
    ~CDaoWalk();

    CDaoWalk(const CDaoWalk&) = delete;
    CDaoWalk& operator=(const CDaoWalk&) = delete;

private:
    CDaoDatabase* database_ = nullptr;  // set while the walk's own transaction is open
};
