#pragma once

class TableStore;

// The wipe of the local tables at logout.
class KIVDBUtilBsn
{
public:
    static KIVDBUtilBsn &sharedDBUtilBsn();
    explicit KIVDBUtilBsn(TableStore &store);

    // Empties the ten tables and keeps them; true when every one was emptied.
    bool clearDBData();

private:
    TableStore &m_store;
};
