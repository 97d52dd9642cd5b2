/*
 * Appends records chunk by chunk; makeRoom counts each record and opens every new chunk.
 */
#include "events/EvRecordList.h"

void EvRecordList::clear()
{
    m_chunks.clear();
    m_size = 0;
}

EvRecord& EvRecordList::append()
{
    makeRoom();
    return m_chunks.back().emplace_back();
}

EvRecord& EvRecordList::append(EvRecord&& record)
{
    makeRoom();
    return m_chunks.back().emplace_back(std::move(record));
}

void EvRecordList::makeRoom()
{
    // At size 512, chunk 0 is full, so a fresh reserved chunk takes record 512.
    if (m_size % kChunkRecords == 0) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(kChunkRecords);
    }
    ++m_size;
}
