/*
 * Checks texture bookkeeping at two levels: first the list of records by itself, then the numbered
 * ids of a device, where an upload ties a record to the bound id. Each test builds its own store
 * or device, so no ids, records or pending errors carry over. Device failures show only through
 * GetError, which is read right after the call under test so that the code belongs to that call.
 */
#include "TextureStore.h"

#include <gtest/gtest.h>

#include <vector>

#include "SoftDeviceGeneric.h"

namespace {

// Records keep this address rather than a copy, so static storage lets it outlive every device
// here. The contents are not checked.
uint32_t g_texels[256 * 256];

// Leaves the id bound, so a test can call TexImage2D directly afterwards and reach the same
// texture.
void MakeTexture(SoftDeviceGeneric& device, uint32_t id, int width, int height) {
    device.BindTexture(SD_TEXTURE_2D, id);
    device.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, width, height, 0, SD_RGBA,
                      SD_UNSIGNED_BYTE, g_texels);
}

// Entries start at 0, so one that receives no id still reads 0 in the comparisons.
std::vector<uint32_t> Gen(SoftDeviceGeneric& device, int n) {
    std::vector<uint32_t> ids(n, 0);
    device.GenTextures(n, ids.data());
    return ids;
}

}  // namespace

TEST(TextureStore, ValidSizesAndTheirLogarithms) {
    for (int e = 0; e <= 10; ++e) {
        EXPECT_EQ(TextureSizeLog2(1 << e), e);
    }
    // 2048 and 1 << 30 are powers of two but exceed the largest size, 1 << 10.
    for (int size : {0, -1, 3, 100, 2048, 1 << 30}) {
        EXPECT_EQ(TextureSizeLog2(size), -1) << size;
    }
}

TEST(TextureStore, CreateRefusesAndDeleteUnlinksAnywhereInTheList) {
    TextureStore store;
    EXPECT_EQ(store.Create(nullptr, 4, 4), nullptr);
    EXPECT_EQ(store.Create(g_texels, 3, 4), nullptr);
    EXPECT_EQ(store.Head(), nullptr);
    TextureRecord* a = store.Create(g_texels, 64, 16);
    TextureRecord* b = store.Create(g_texels, 1, 1);
    TextureRecord* c = store.Create(g_texels, 2, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->log2Width, 6);
    EXPECT_EQ(a->log2Height, 4);
    EXPECT_EQ(a->next, b);
    store.Delete(b);  // middle
    EXPECT_EQ(a->next, c);
    store.Delete(c);  // tail: a later record appends after a
    TextureRecord* d = store.Create(g_texels, 8, 8);
    EXPECT_EQ(a->next, d);
    // Neither a record from outside the list nor null may disturb it: deleting a afterwards must
    // still leave d as the head.
    TextureRecord stranger = {};
    store.Delete(&stranger);
    store.Delete(nullptr);
    store.Delete(a);  // head
    EXPECT_EQ(store.Head(), d);
}

TEST(TextureIds, GenTexturesHandsOutFreeIdsWithoutReservingThem) {
    SoftDeviceGeneric device;
    EXPECT_EQ(Gen(device, 3), (std::vector<uint32_t>{1, 2, 3}));
    // The same ids come back because only an upload takes an id; once 1 and 2 have textures, the
    // next free ones are 3 and 4.
    EXPECT_EQ(Gen(device, 3), (std::vector<uint32_t>{1, 2, 3}));
    MakeTexture(device, 1, 4, 4);
    MakeTexture(device, 2, 4, 4);
    EXPECT_EQ(Gen(device, 2), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(device.GetError(), SD_NO_ERROR);

    // Takes 3 to 62. With 1 and 2 already in use, 63 is the only free id left.
    for (uint32_t id = 3; id < 63; ++id) {
        MakeTexture(device, id, 4, 4);
    }
    EXPECT_EQ(Gen(device, 2), (std::vector<uint32_t>{63, 0}));  // one free: written, then error
    EXPECT_EQ(device.GetError(), SD_INVALID_VALUE);
    MakeTexture(device, 63, 4, 4);
    EXPECT_EQ(Gen(device, 1), (std::vector<uint32_t>{0}));
    EXPECT_EQ(device.GetError(), SD_INVALID_VALUE);
}

TEST(TextureIds, TexImage2DKeepsTheOldRecordOnBadArguments) {
    struct Case {
        const char* name;
        int level, internalFormat, width, height, border, format, type;
        int error;
    };
    // Each row spoils one argument of an otherwise valid upload, so the expected error can come
    // from that argument alone.
    const Case cases[] = {
        {"width 100", 0, SD_INTERNAL_RGBA, 100, 4, 0, SD_RGBA, SD_UNSIGNED_BYTE, SD_INVALID_VALUE},
        {"level 1", 1, SD_INTERNAL_RGBA, 4, 4, 0, SD_RGBA, SD_UNSIGNED_BYTE, SD_INVALID_VALUE},
        {"border 1", 0, SD_INTERNAL_RGBA, 4, 4, 1, SD_RGBA, SD_UNSIGNED_BYTE, SD_INVALID_VALUE},
        {"height 2048", 0, SD_INTERNAL_RGBA, 4, 2048, 0, SD_RGBA, SD_UNSIGNED_BYTE,
         SD_INVALID_VALUE},
        {"internal format", 0, SD_RGBA, 4, 4, 0, SD_RGBA, SD_UNSIGNED_BYTE, SD_INVALID_ENUM},
        {"type", 0, SD_INTERNAL_RGBA, 4, 4, 0, SD_RGBA, SD_RGBA, SD_INVALID_ENUM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftDeviceGeneric device;
        MakeTexture(device, 5, 256, 256);
        // The pointer is compared after the failed call: arguments have to be checked before the
        // old record is released.
        const TextureRecord* old = device.TextureEntry(5);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->log2Width, 8);
        EXPECT_EQ(old->log2Height, 8);
        device.TexImage2D(SD_TEXTURE_2D, c.level, c.internalFormat, c.width, c.height, c.border,
                          c.format, c.type, g_texels);
        EXPECT_EQ(device.GetError(), c.error);
        EXPECT_EQ(device.TextureEntry(5), old);
    }
}

TEST(TextureIds, ReplacingDeletingAndBinding) {
    SoftDeviceGeneric device;
    MakeTexture(device, 5, 64, 16);
    const TextureRecord* record = device.TextureEntry(5);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 64);
    EXPECT_EQ(record->log2Width, 6);
    EXPECT_EQ(record->log2Height, 4);
    EXPECT_EQ(record->pixels, g_texels);  // the caller's texels, not a copy

    // Null texels with valid sizes are no error, unlike the bad arguments above: the old record
    // goes and id 5 is left without one.
    device.TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, 4, 4, 0, SD_RGBA, SD_UNSIGNED_BYTE,
                      nullptr);
    EXPECT_EQ(device.GetError(), SD_NO_ERROR);
    EXPECT_EQ(device.TextureEntry(5), nullptr);

    MakeTexture(device, 5, 4, 4);
    // 200 is beyond the last id, 63; it is skipped without an error while 5 is still deleted.
    const uint32_t ids[2] = {5, 200};
    device.DeleteTextures(2, ids);
    EXPECT_EQ(device.GetError(), SD_NO_ERROR);
    EXPECT_EQ(device.TextureEntry(5), nullptr);

    // One past the last id, so the bind is refused.
    device.BindTexture(SD_TEXTURE_2D, 64);
    EXPECT_EQ(device.GetError(), SD_INVALID_OPERATION);
    device.BindTexture(22, 1);
    EXPECT_EQ(device.GetError(), SD_INVALID_ENUM);
    device.BindTexture(SD_TEXTURE_2D, 9);  // an id without a record may be bound
    EXPECT_EQ(device.GetError(), SD_NO_ERROR);
    device.DeleteTextures(-1, ids);
    EXPECT_EQ(device.GetError(), SD_INVALID_VALUE);
}
