// Unzips a PKZIP archive held in memory (the head definition of a stream
// header) into one growing buffer, without touching the file system.
//
// Every member's bytes are appended in archive order with no separators;
// directory entries add nothing. The archive is read in place and must stay
// alive while the object extracts. Objects share no state, so threads may
// extract at the same time.
#pragma once

#include <cstdint>

struct ZipMember;
struct z_stream_s;

class MemoryUnzip {
public:
    static constexpr uint32_t kGrowStep = 64 * 1024;
    // The most all members of one archive may unpack to.
    static constexpr uint32_t kMaxOutput = 64 * 1024 * 1024;

    // source is borrowed. Starts with an output buffer of kGrowStep bytes.
    MemoryUnzip(const uint8_t* source, int32_t size);
    virtual ~MemoryUnzip();

    MemoryUnzip(const MemoryUnzip&) = delete;
    MemoryUnzip& operator=(const MemoryUnzip&) = delete;

    // 1 when every member was extracted; an archive without members gives 1
    // and an empty output. 0 for a damaged archive, one this reader does not
    // handle (several disks, ZIP64, encryption, a method other than stored
    // or deflated), a member whose data does not end exactly at its stated
    // sizes with its stated CRC-32, or more than kMaxOutput bytes in all.
    // After a failure the bytes appended so far stay in the output, unused.
    // Each call fills the output afresh.
    int32_t Extract();

    // Enlarges the output buffer by kGrowStep; 0 when that fails or would
    // pass kMaxOutput.
    int32_t GrowOutput();

    const uint8_t* GetOutput() const { return m_output; }
    uint32_t GetOutputLength() const { return m_outputLength; }
    uint32_t GetOutputCapacity() const { return m_outputCapacity; }

private:
    // Grows the output while members are extracted: by its own size, at
    // least kGrowStep and never past kMaxOutput, so that unpacking n bytes
    // copies O(n) bytes in all instead of O(n * n / kGrowStep).
    int32_t GrowOutputForMembers();
    int32_t ExtractStored(const ZipMember& member);
    int32_t ExtractDeflated(z_stream_s& stream, const ZipMember& member);
    // 1 when the bytes appended since `start` are the member's CRC-32.
    int32_t CheckCrc(uint32_t start, const ZipMember& member) const;

    const uint8_t* m_source;
    int32_t m_sourceSize;
    uint8_t* m_output;  // malloc'ed, owned
    uint32_t m_outputLength = 0;
    uint32_t m_outputCapacity = 0;
};
