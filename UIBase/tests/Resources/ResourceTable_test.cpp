// The resource table and its records: every offset and size is checked, and
// every record refuses bytes that end early.
#include <gtest/gtest.h>

#include <functional>

#include "ByteOrder.h"
#include "ResourceLibrary.h"
#include "ResourceTable.h"
#include "ResourceTemplates.h"

namespace {

// Builds small resource tables and single records in memory, then checks that the readers accept
// the intact bytes and refuse damaged ones. The table tests start from the same three-entry table,
// read it directly and through the library, and then break one header or directory field at a
// time. The record tests encode a template, decode it again, and try shortened and lengthened
// copies. Each call here builds fresh bytes, so a test may damage its copy freely.
std::vector<uint8_t> SmallTable() {
    ResourceTableWriter writer;
    writer.Add(ResourceKind::String, 7, {'h', 'i'});
    writer.Add(ResourceKind::String, 8, {});
    writer.Add(ResourceKind::Bitmap, 7, {1, 2, 3});
    // A second entry with the same kind and id is refused and the first one stays: String 7 is
    // later found with 2 bytes, not 1. EXPECT is used because ASSERT returns no value and would
    // not compile in a function that returns one.
    EXPECT_FALSE(writer.Add(ResourceKind::String, 7, {'x'}));
    return writer.Build();
}

TEST(ResourceTable, FindsByKindAndId) {
    const std::vector<uint8_t> bytes = SmallTable();
    ResourceTable table;
    ASSERT_TRUE(table.Parse(bytes));
    EXPECT_EQ(table.Find(ResourceKind::String, 7).size(), 2u);
    EXPECT_EQ(table.Find(ResourceKind::Bitmap, 7).size(), 3u);
    EXPECT_TRUE(table.Contains(ResourceKind::String, 8));  // present, if empty
    EXPECT_FALSE(table.Contains(ResourceKind::Icon, 7));

    auto library = ResourceLibrary::FromTable(bytes);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->LoadString(7), QString("hi"));
    // An entry of zero bytes yields a string that is present but empty, while the unknown id 9
    // yields no value at all; callers can tell the two apart.
    EXPECT_EQ(library->LoadString(8), QString(""));
    EXPECT_FALSE(library->LoadString(9).has_value());
    EXPECT_TRUE(library->LoadBitmap(7).isNull());  // three bytes are no picture
}

TEST(ResourceTable, DamagedTablesAreRefused) {
    struct Case {
        const char* what;
        // Takes the vector itself, not just its data, because the truncating case changes its
        // length.
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The directory starts at byte 16 with 16 bytes an entry, so the second entry is at 32. Within
    // an entry the data's offset is at +8 and its size at +12.
    const Case cases[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }},
        {"version", [](auto& b) { StoreU32(b.data() + 4, 2); }},
        {"total larger than the bytes", [](auto& b) { StoreU32(b.data() + 8, static_cast<uint32_t>(b.size() + 1)); }},
        {"truncated", [](auto& b) { b.pop_back(); }},
        {"directory past the end", [](auto& b) { StoreU32(b.data() + 12, 1000000); }},
        {"offset into the directory", [](auto& b) { StoreU32(b.data() + 16 + 8, 16); }},
        {"size past the end", [](auto& b) { StoreU32(b.data() + 16 + 12, 0xFFFFFFF0u); }},
        {"offset and size overflow", [](auto& b) {
             // Added in 32 bits, 0xFFFFFFFF + 2 wraps to 1, which would pass a plain comparison
             // with the table's length.
             StoreU32(b.data() + 16 + 8, 0xFFFFFFFFu);
             StoreU32(b.data() + 16 + 12, 2);
         }},
        {"one id twice", [](auto& b) {
             // Copies both key fields of the first entry, at +0 and +4, over those of the second,
             // so two entries answer to one kind and id.
             StoreU16(b.data() + 32, LoadU16(b.data() + 16));
             StoreU32(b.data() + 36, LoadU32(b.data() + 20));
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = SmallTable();
        c.damage(bytes);
        ResourceTable table;
        EXPECT_FALSE(table.Parse(bytes)) << c.what;
        // String 7 is in the undamaged table, so this shows that a failed Parse leaves no entries
        // behind to be found.
        EXPECT_FALSE(table.Contains(ResourceKind::String, 7)) << c.what;
        EXPECT_FALSE(ResourceLibrary::FromTable(bytes)) << c.what;
    }
}

TEST(ResourceRecords, RoundTripAndRefuseEveryShortenedCopy) {
    DialogTemplate dialog;
    dialog.cx = 190;
    dialog.cy = 160;
    dialog.caption = "Title";
    // The numbers run from 1 to 12 without repeating, so a field decoded into its neighbour's
    // place shows; cy of the first item is the 4.
    dialog.items = {{1001, DialogControlKind::Edit, 1, 2, 3, 4, 5, 6, "text", ""},
                    {1002, DialogControlKind::Custom, 7, 8, 9, 10, 11, 12, "", "msctls_trackbar32"}};
    std::vector<MenuItemTemplate> menu(1);
    menu[0].kind = MenuItemTemplate::Popup;
    menu[0].text = "&File";
    menu[0].children.resize(2);
    menu[0].children[0].id = 5;
    menu[0].children[0].grayed = true;
    menu[0].children[1].kind = MenuItemTemplate::Separator;
    const std::vector<AcceleratorTemplate> keys = {{FVIRTKEY | FCONTROL, 'N', 200}};
    const ToolBarTemplate toolbar{16, 15, {1, 0, 2}};
    const std::vector<VersionValue> version = {{"\\StringFileInfo\\000004b0\\FileVersion", "1, 0"}};

    struct Record {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<bool(std::span<const uint8_t>)> decode;
    };
    const Record records[] = {
        {"dialog", EncodeDialog(dialog), [](auto b) { DialogTemplate d; return DecodeDialog(b, &d); }},
        {"menu", EncodeMenu(menu), [](auto b) { std::vector<MenuItemTemplate> m; return DecodeMenu(b, &m); }},
        {"accelerators", EncodeAccelerators(keys),
         [](auto b) { std::vector<AcceleratorTemplate> a; return DecodeAccelerators(b, &a); }},
        {"toolbar", EncodeToolBar(toolbar), [](auto b) { ToolBarTemplate t; return DecodeToolBar(b, &t); }},
        {"version", EncodeVersion(version),
         [](auto b) { std::vector<VersionValue> v; return DecodeVersion(b, &v); }},
    };
    for (const Record& r : records) {
        EXPECT_TRUE(r.decode(r.bytes)) << r.what;
        // Starts at 0, so empty input must be refused too.
        for (size_t n = 0; n < r.bytes.size(); ++n)
            EXPECT_FALSE(r.decode(std::span<const uint8_t>(r.bytes.data(), n))) << r.what << " cut to " << n;
        // A decoder must use up its input exactly: one trailing zero byte is already an error.
        std::vector<uint8_t> longer = r.bytes;
        longer.push_back(0);
        EXPECT_FALSE(r.decode(longer)) << r.what << " with a byte too many";
    }

    const std::vector<uint8_t> bytes = EncodeDialog(dialog);
    // Width and height sit at fixed offsets in the encoded bytes and can be read there without
    // decoding the dialog.
    EXPECT_EQ(LoadU16(bytes.data() + kDialogWidthOffset), 190);
    EXPECT_EQ(LoadU16(bytes.data() + kDialogHeightOffset), 160);
    DialogTemplate back;
    ASSERT_TRUE(DecodeDialog(bytes, &back));
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[1].className, "msctls_trackbar32");
    EXPECT_EQ(back.items[0].cy, 4);
    std::vector<MenuItemTemplate> menuBack;
    ASSERT_TRUE(DecodeMenu(EncodeMenu(menu), &menuBack));
    EXPECT_TRUE(menuBack[0].children[0].grayed);
}

TEST(ResourceRecords, MenusNestOnlySoDeep) {
    std::vector<MenuItemTemplate> menu(1);
    // Points at the innermost item. Only that item's own, still empty, children are resized, so
    // the vectors further out do not move and the pointer stays valid.
    MenuItemTemplate* level = &menu[0];
    for (int i = 0; i < 20; ++i) {
        level->kind = MenuItemTemplate::Popup;
        level->children.resize(1);
        level = &level->children[0];
    }
    std::vector<MenuItemTemplate> back;
    // Twenty popups inside one another encode without complaint; it is the decoder that sets the
    // limit.
    EXPECT_FALSE(DecodeMenu(EncodeMenu(menu), &back));
}

}  // namespace
