/*
 * Exercises an object pool that hands out slots from fixed-size blocks, and a hash table that
 * stores pointers to entries owned by the caller. The pool tests compare addresses and block
 * counts to show how runs are placed and how an index leads back to its object. The table tests
 * follow the usual order of calls: Lookup reports a slot, and Put then fills that slot. Both take
 * their memory under a tag, which lets one test see when the table first allocates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "HashTable.h"
#include "Memory.h"
#include "ObjectMgr.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The arguments are object size and objects per block, so 16 is the longest run one block can
// hold.
TEST(ObjectMgrTest, RequestAtBlockSizeAndOneAbove) {
    ObjectMgr pool(8, 16, "PoolTest.Request");
    EXPECT_NE(pool.RequestObject(16), nullptr);
    CaptureStderr();
    EXPECT_EQ(pool.RequestObject(17), nullptr);
    EXPECT_EQ(GetCapturedStderr(),
              "Error [ObjectMgr::RequestObject -1] : Number of requested objects [17] exceed limit "
              "[16]\n");
}

TEST(ObjectMgrTest, RunThatDoesNotFitStartsANewBlock) {
    ObjectMgr pool(4, 10, "PoolTest.Runs");
    char* first = static_cast<char*>(pool.RequestObject(6));
    char* second = static_cast<char*>(pool.RequestObject(3));
    // Runs in a block are adjacent: six objects of 4 bytes put the second run 24 bytes on.
    EXPECT_EQ(second, first + 6 * 4);
    EXPECT_EQ(pool.BlockCount(), 1);
    char* third = static_cast<char*>(pool.RequestObject(5));  // 9 + 5 > 10
    EXPECT_EQ(pool.BlockCount(), 2);
    char* fourth = static_cast<char*>(pool.RequestObject(5));
    EXPECT_EQ(fourth, third + 5 * 4);
    // The two runs of 5 fill the block exactly, so 40 bytes from its start may be written.
    memset(third, 0, 10 * 4);  // the whole new block is the pool's
}

TEST(ObjectMgrTest, NewObjectsAreFoundByIndexAcrossManyBlocks) {
    // 3 objects a block and 1,000 objects: the block table grows past 256 entries.
    ObjectMgr pool(sizeof(int32_t), 3, "PoolTest.Index");
    std::vector<int32_t*> made;
    for (int i = 0; i < 1000; ++i) {
        auto* object = static_cast<int32_t*>(pool.NewObject());
        ASSERT_NE(object, nullptr);
        *object = i;
        made.push_back(object);
    }
    // 1000 / 3 leaves one object over, hence 333 full blocks and one more.
    EXPECT_EQ(pool.BlockCount(), 334);
    // 767 is the last object of block 255 and 768 the first of block 256, so the pair straddles
    // the table's growth.
    for (int i : {0, 2, 3, 767, 768, 999}) {
        EXPECT_EQ(pool.GetObject(i), made[i]);
        EXPECT_EQ(*static_cast<int32_t*>(pool.GetObject(i)), i);
    }
    // The last block still has two unused slots; the bound is the number of objects made, not the
    // capacity.
    EXPECT_EQ(pool.GetObject(1000), nullptr);
    EXPECT_EQ(pool.GetObject(-1), nullptr);
}

struct Entry {
    char key[8];
    int value;
};

// Hands the table a key and its length, so keys are compared by length as well as by bytes.
const void* EntryKey(const void* entry, int* length) {
    const auto* e = static_cast<const Entry*>(entry);
    *length = static_cast<int>(strlen(e->key));
    return e->key;
}

TEST(HashTableTest, EmptyLookupTakesNoMemory) {
    HashTable table(4, EntryKey, "HashTest.Empty");
    int slot = 7;
    EXPECT_EQ(table.Lookup("ab", 2, &slot), nullptr);
    // No slot exists before the table is allocated, which -1 tells the caller. FindSlot below does
    // allocate and gives a usable slot.
    EXPECT_EQ(slot, -1);
    EXPECT_FALSE(MemGetTagStats("HashTest.Empty", nullptr));
    const int home = table.FindSlot("ab", 2);
    EXPECT_GE(home, 0);
    EXPECT_LT(home, 16);
    EXPECT_TRUE(MemGetTagStats("HashTest.Empty", nullptr));
    EXPECT_EQ(table.GetAt(16), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);
}

TEST(HashTableTest, DoublesOnThe820thEntryAndFindsEveryEntry) {
    HashTable table(10, EntryKey, "HashTest.Grow");
    // Sized once up front: the table keeps the addresses of these elements, and a reallocation
    // would leave them dangling.
    std::vector<Entry> entries(2000);
    for (int i = 0; i < 2000; ++i) {
        snprintf(entries[i].key, sizeof entries[i].key, "k%d", i);
        entries[i].value = i;
        int slot = -1;
        const int length = static_cast<int>(strlen(entries[i].key));
        ASSERT_EQ(table.Lookup(entries[i].key, length, &slot), nullptr);
        // Only the first pass gets -1, as the table has no slots yet. Later passes use the slot
        // from Lookup at once, because a growth moves entries.
        if (slot < 0) {
            table.Add(&entries[i]);
        } else {
            EXPECT_EQ(table.Put(&entries[i], slot), nullptr);
        }
        if (i + 1 == 819) {
            // 0.8 x 1024 is 819.2, cut to 819, so 819 entries still fit. One more doubles the
            // table, and 0.8 x 2048 gives the next threshold, 1638.
            EXPECT_EQ(table.Size(), 1024);
        }
        if (i + 1 == 820) {
            EXPECT_EQ(table.Size(), 2048);
            EXPECT_EQ(table.Threshold(), 1638);
        }
    }
    EXPECT_EQ(table.Count(), 2000);
    for (const Entry& e : entries) {
        int slot = -1;
        const auto* found =
            static_cast<const Entry*>(table.Lookup(e.key, static_cast<int>(strlen(e.key)), &slot));
        ASSERT_EQ(found, &e);
        EXPECT_EQ(table.GetAt(slot), &e);
    }
}

TEST(HashTableTest, PutIntoOccupiedSlotReplaces) {
    HashTable table(3, EntryKey, "HashTest.Replace");
    Entry a{"same", 1};
    Entry b{"same", 2};
    table.Add(&a);
    int slot = -1;
    EXPECT_EQ(table.Lookup("same", 4, &slot), &a);
    // Put returns the entry it displaces, and the count stays at 1.
    EXPECT_EQ(table.Put(&b, slot), &a);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Lookup("same", 4, &slot), &b);
    EXPECT_EQ(table.Lookup("sam", 3, &slot), nullptr);  // lengths differ
}

}  // namespace
