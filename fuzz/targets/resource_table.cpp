// The resource table of the resource library: checked, then every entry it
// lists decoded as its kind, as the program loads dialogs, menus,
// accelerators, toolbars and version values.
#include "ByteOrder.h"
#include "FuzzSupport.h"
#include "ResourceTable.h"
#include "ResourceTemplates.h"

PV_FUZZ_TARGET(data, size) {
    std::span<const uint8_t> bytes(data, size);
    ResourceTable table;
    if (!table.Parse(bytes)) {
        return;
    }
    // Parse accepted the directory, so its entries lie within the bytes.
    const uint32_t count = LoadU32(data + 12);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are packed one after another behind the header, so entry i starts
        // kResourceEntrySize * i bytes after it.
        const uint8_t* entry = data + kResourceTableHeaderSize + i * kResourceEntrySize;
        const uint16_t kind = LoadU16(entry);
        const uint32_t id = LoadU32(entry + 4);
        // The entry is looked up again by its kind and id, not through its own fields, so Find
        // runs once for each entry listed.
        auto found = table.Find(static_cast<ResourceKind>(kind), id);
        // A null span skips this range check but still goes on to the decoder below, so the
        // decoders must cope with an entry that yields no bytes.
        if (found.data() != nullptr &&
            (found.data() < data || found.data() + found.size() > data + size)) {
            FuzzFinding("a resource outside the table's bytes");
        }
        // The kind is a raw 16-bit number from the input, so it can hold values with no
        // enumerator; those end in the default case. The decoders' results are dropped, as only
        // their way through the bytes matters here.
        switch (static_cast<ResourceKind>(kind)) {
            case ResourceKind::Dialog: {
                DialogTemplate dialog;
                DecodeDialog(found, &dialog);
                break;
            }
            case ResourceKind::Menu: {
                std::vector<MenuItemTemplate> menu;
                DecodeMenu(found, &menu);
                break;
            }
            case ResourceKind::Accelerator: {
                // This local hides the ResourceTable of the same name until the case ends.
                std::vector<AcceleratorTemplate> table;
                DecodeAccelerators(found, &table);
                break;
            }
            case ResourceKind::ToolBar: {
                ToolBarTemplate toolbar;
                DecodeToolBar(found, &toolbar);
                break;
            }
            case ResourceKind::Version: {
                std::vector<VersionValue> values;
                DecodeVersion(found, &values);
                break;
            }
            case ResourceKind::Cursor: {
                uint16_t x = 0, y = 0;
                std::span<const uint8_t> picture;
                DecodeCursor(found, &x, &y, &picture);
                break;
            }
            default:
                break;
        }
    }
}
