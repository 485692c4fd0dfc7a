/*
 * Turns tagged records from a show file into the fields of a ShowInfoRecords, and those fields
 * back into records. Both directions go through EncodeRecord, which lays out the field behind a
 * tag as stored bytes. The writer sends those bytes out; the reader lets the file's data overwrite
 * the front of them, then has DecodeRecord put the result back into the field. Nothing is kept
 * between calls: the state is the position in the PackFile and the caller's info.
 */
#include "ShowInfoRecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ByteOrder.h"
#include "PackFile.h"

namespace {

// A record's data as stored, so a short record can overlay the current field.
struct RecordBytes {
    // A FileInfoBlock takes 548 bytes, against 512 for a pair of names, 256 for the speech name,
    // 28 for the flags and 4 for the value.
    uint8_t data[kFileInfoBlockSize];  // the largest record
    size_t size;
};

void StoreNamePair(uint8_t* data, const char* first, const char* second) {
    memcpy(data, first, kInfoNameSize);
    memcpy(data + kInfoNameSize, second, kInfoNameSize);
}

// A stored name may fill all 256 bytes without a NUL, so the last byte is given up for one and at
// most 255 characters survive.
void LoadName(char* name, const uint8_t* data) {
    memcpy(name, data, kInfoNameSize);
    name[kInfoNameSize - 1] = '\0';
}

// The current content of the field that record `tag` fills.
RecordBytes EncodeRecord(const ShowInfoRecords& info, uint32_t tag) {
    RecordBytes record{};
    // The size would be 0 for a tag outside the eight, but the reader tests for that first and the
    // writer takes its tags from fixed tables.
    record.size = InfoRecordSize(tag);
    uint8_t(&block)[kFileInfoBlockSize] = record.data;
    switch (tag) {
        case INFO_PROJECT_NAMES:
            StoreNamePair(record.data, info.headDefinitionName, info.headAnimationName);
            break;
        case INFO_PROJECT_FILE:
            EncodeFileInfoBlock(info.projectFile, block);
            break;
        case INFO_HDP_NAMES:
            StoreNamePair(record.data, info.faceTextureName, info.faceMaskName);
            break;
        case INFO_HDP_VALUE:
            StoreU32(record.data, static_cast<uint32_t>(info.headDefinitionValue));
            break;
        case INFO_HDP_FILE:
            EncodeFileInfoBlock(info.headDefinitionFile, block);
            break;
        case INFO_HAP_SPEECH_NAME:
            memcpy(record.data, info.speechName, kInfoNameSize);
            break;
        case INFO_HAP_FLAGS:
            for (int32_t i = 0; i < kAnimationFlagCount; ++i) {
                StoreU32(record.data + 4 * i, static_cast<uint32_t>(info.animationFlags[i]));
            }
            break;
        case INFO_HAP_FILE:
            EncodeFileInfoBlock(info.headAnimationFile, block);
            break;
    }
    return record;
}

// Rewrites the whole field even after a short record: the bytes the file did not supply were taken
// from the same field by EncodeRecord, so they come back unchanged.
void DecodeRecord(const RecordBytes& record, uint32_t tag, ShowInfoRecords& info) {
    const uint8_t(&block)[kFileInfoBlockSize] = record.data;
    switch (tag) {
        case INFO_PROJECT_NAMES:
            LoadName(info.headDefinitionName, record.data);
            LoadName(info.headAnimationName, record.data + kInfoNameSize);
            break;
        case INFO_PROJECT_FILE:
            DecodeFileInfoBlock(block, info.projectFile);
            break;
        case INFO_HDP_NAMES:
            LoadName(info.faceTextureName, record.data);
            LoadName(info.faceMaskName, record.data + kInfoNameSize);
            break;
        case INFO_HDP_VALUE:
            info.headDefinitionValue = static_cast<int32_t>(LoadU32(record.data));
            break;
        case INFO_HDP_FILE:
            DecodeFileInfoBlock(block, info.headDefinitionFile);
            break;
        case INFO_HAP_SPEECH_NAME:
            LoadName(info.speechName, record.data);
            break;
        case INFO_HAP_FLAGS:
            for (int32_t i = 0; i < kAnimationFlagCount; ++i) {
                info.animationFlags[i] = static_cast<int32_t>(LoadU32(record.data + 4 * i));
            }
            break;
        case INFO_HAP_FILE:
            DecodeFileInfoBlock(block, info.headAnimationFile);
            break;
    }
}

}  // namespace

// Records are taken in any order and of any kind. On false, the records decoded so far stay in
// info, so a caller that must keep its old state passes a copy.
bool ReadInfoRecords(PackFile& file, ShowInfoRecords& info, FileErrorCause& cause) {
    for (;;) {
        uint32_t tag = 0;
        uint32_t length = 0;
        PackRead result = file.ReadU32(tag);
        if (result == PackRead::Ok) {
            result = file.ReadU32(length);
        }
        if (result != PackRead::Ok) {
            cause = CauseOf(result);
            return false;
        }
        // Tag and length are both consumed by now, so all eight bytes go back and the caller's
        // chunk loop starts on the tag again.
        if (InfoRecordSize(tag) == 0) {
            // Not an info record: the element chunks begin here.
            if (!file.Unread(kInfoRecordHeaderSize)) {
                cause = FileErrorCause::Read;
                return false;
            }
            return true;
        }
        RecordBytes record = EncodeRecord(info, tag);
        // For a names record of 512 bytes, a length of 100 replaces the first 100 bytes and keeps
        // 412, while a length of 600 takes 512 and skips 88.
        size_t taken = std::min<size_t>(length, record.size);
        result = file.Read(record.data, taken);
        if (result != PackRead::Ok) {
            cause = CauseOf(result);
            return false;
        }
        if (!file.Skip(length - taken)) {
            cause = FileErrorCause::EndOfFile;
            return false;
        }
        DecodeRecord(record, tag, info);
        if (InfoRecordEndsBlock(tag)) {
            return true;
        }
    }
}

// The last tag of each table is one that ends a block, which is where ReadInfoRecords stops. An
// unknown kind fails before anything is written.
bool WriteInfoRecords(PackFile& file, const ShowInfoRecords& info, int32_t kind) {
    static const uint32_t kProjectTags[] = {INFO_PROJECT_NAMES, INFO_PROJECT_FILE};
    static const uint32_t kHeadDefinitionTags[] = {INFO_HDP_NAMES, INFO_HDP_VALUE, INFO_HDP_FILE};
    static const uint32_t kHeadAnimationTags[] = {INFO_HAP_SPEECH_NAME, INFO_HAP_FLAGS,
                                                  INFO_HAP_FILE};
    const uint32_t* tags = nullptr;
    size_t count = 0;
    switch (kind) {
        case INFO_KIND_PROJECT:
            tags = kProjectTags;
            count = std::size(kProjectTags);
            break;
        case INFO_KIND_HEAD_DEFINITION:
            tags = kHeadDefinitionTags;
            count = std::size(kHeadDefinitionTags);
            break;
        case INFO_KIND_HEAD_ANIMATION:
            tags = kHeadAnimationTags;
            count = std::size(kHeadAnimationTags);
            break;
        default:
            return false;
    }
    // Each record goes out at its full size, so a project's block takes 8 + 512 + 8 + 548 = 1,076
    // bytes.
    for (size_t i = 0; i < count; ++i) {
        RecordBytes record = EncodeRecord(info, tags[i]);
        if (!file.WriteU32(tags[i]) || !file.WriteU32(static_cast<uint32_t>(record.size)) ||
            !file.Write(record.data, record.size)) {
            return false;
        }
    }
    return true;
}
