#pragma once

#include "events/EvRecord.h"

#include <utility>
#include <vector>

// Records in chunks of a fixed size that never move once made: a file's
// records take a few hundred allocations instead of one each, and the
// table that takes the list over keeps them where they are, its rows
// pointing at them. Allocating and freeing 100,000 records one by one took
// more time than decoding them.
class EvRecordList {
public:
    EvRecordList() = default;
    // A list moved from is empty.
    EvRecordList(EvRecordList&& other) noexcept
        : m_chunks(std::move(other.m_chunks))
        , m_size(std::exchange(other.m_size, 0))
    {
        other.m_chunks.clear();
    }
    EvRecordList& operator=(EvRecordList&& other) noexcept
    {
        if (this != &other) {
            m_chunks = std::move(other.m_chunks);
            other.m_chunks.clear();
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    EvRecordList(const EvRecordList&) = delete;
    EvRecordList& operator=(const EvRecordList&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();

    EvRecord& operator[](size_t i) { return m_chunks[i / kChunkRecords][i % kChunkRecords]; }
    const EvRecord& operator[](size_t i) const { return m_chunks[i / kChunkRecords][i % kChunkRecords]; }
    const EvRecord& back() const { return m_chunks.back().back(); }

    // A new record at the end, blank or taking record over; the records
    // before it stay where they are.
    EvRecord& append();
    EvRecord& append(EvRecord&& record);

private:
    void makeRoom();

    // 512 records of about 112 bytes: under the size glibc maps apart from
    // the heap, so a freed table's chunks serve the next one.
    static constexpr size_t kChunkRecords = 512;

    // Each chunk is reserved once to kChunkRecords and never grows past it.
    std::vector<std::vector<EvRecord>> m_chunks;
    size_t m_size = 0;
};
