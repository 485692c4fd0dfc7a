/*
 * Turns dialogs, menus, accelerators, toolbars, version values and cursors into flat little-endian
 * records and back. Each encoder appends fields to a Writer, and its decoder takes them from a
 * Reader in exactly the same order, so a field added on one side must be added at the same place
 * on the other. The Reader remembers the first failed read, which lets decoders read several
 * fields and check once. Apart from the cursor's hot spot, results are built in locals and handed
 * to the caller only on success.
 */
#include "ResourceTemplates.h"

#include "ByteOrder.h"

namespace {

// Appends little-endian fields and length-prefixed texts.
class Writer {
public:
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        out_.resize(out_.size() + 2);
        StoreU16(out_.data() + out_.size() - 2, v);
    }
    void U32(uint32_t v) {
        out_.resize(out_.size() + 4);
        StoreU32(out_.data() + out_.size() - 4, v);
    }
    // The prefix and the copied range use the same 16-bit size, so the bytes that follow agree
    // with the prefix and the next field starts where a reader expects it.
    void Text(const std::string& s) {
        U16(static_cast<uint16_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.begin() + static_cast<long>(static_cast<uint16_t>(s.size())));
    }
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // Moves the buffer out, so call it last.
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

// Reads fields within the bytes given; any read past the end sets failed.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}
    // Failure is sticky: once a read does not fit, later ones fail too, even if they would fit.
    // With 3 bytes left, U32 gives 0 and a following U8 also gives 0. The position never passes
    // the end, so the subtraction cannot wrap.
    bool Need(size_t n) {
        if (failed_ || b_.size() - pos_ < n) failed_ = true;
        return !failed_;
    }
    uint8_t U8() { return Need(1) ? b_[pos_++] : 0; }
    uint16_t U16() {
        if (!Need(2)) return 0;
        pos_ += 2;
        return LoadU16(b_.data() + pos_ - 2);
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        pos_ += 4;
        return LoadU32(b_.data() + pos_ - 4);
    }
    // Undoes the encoder's cast to unsigned: -1 is stored as 0xFFFF and comes back as -1.
    int16_t I16() { return static_cast<int16_t>(U16()); }
    std::string Text() {
        const uint16_t n = U16();
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    // Takes everything left, without a length field, as a view of the input.
    std::span<const uint8_t> Rest() {
        auto rest = b_.subspan(pos_);
        pos_ = b_.size();
        return rest;
    }
    bool AtEnd() const { return pos_ == b_.size(); }
    bool Ok() const { return !failed_; }

private:
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// The top level is depth 0, so popups may nest eight levels below it; the limit bounds the
// recursion that input can cause.
constexpr int kMaxMenuDepth = 8;

// The count covers one level only. A popup's children follow its text at once, with their own
// count, before the next item of the same level.
void WriteMenu(Writer& w, const std::vector<MenuItemTemplate>& items) {
    w.U16(static_cast<uint16_t>(items.size()));
    for (const MenuItemTemplate& item : items) {
        w.U8(item.kind);
        // Bit 0 is grayed and bit 1 is checked, so an item with both stores 3.
        w.U8(static_cast<uint8_t>((item.grayed ? 1 : 0) | (item.checked ? 2 : 0)));
        w.U32(item.id);
        w.Text(item.text);
        if (item.kind == MenuItemTemplate::Popup) WriteMenu(w, item.children);
    }
}

// May leave some items in the list when it fails, so the caller passes a list it can discard.
bool ReadMenu(Reader& r, std::vector<MenuItemTemplate>* items, int depth) {
    if (depth > kMaxMenuDepth) return false;
    const uint16_t count = r.U16();
    // Stopping on a failed read keeps a large count in a short record from adding thousands of
    // empty items.
    for (uint16_t i = 0; i < count && r.Ok(); ++i) {
        MenuItemTemplate item;
        const uint8_t kind = r.U8();
        // Checked before the cast, so the enum holds one of its named values.
        if (kind > MenuItemTemplate::Separator) return false;
        item.kind = static_cast<MenuItemTemplate::Kind>(kind);
        const uint8_t flags = r.U8();
        item.grayed = flags & 1;
        item.checked = flags & 2;
        item.id = r.U32();
        item.text = r.Text();
        // The nested call shares the reader and leaves it just after the last child, where this
        // level's next item begins.
        if (item.kind == MenuItemTemplate::Popup && !ReadMenu(r, &item.children, depth + 1))
            return false;
        items->push_back(std::move(item));
    }
    return r.Ok();
}

}  // namespace

// The fixed fields add up to 26 bytes: the item count is at 16, x and y at 18 and 20, width and
// height at 22 and 24. Changing any field before the caption moves the offsets the header
// publishes.
std::vector<uint8_t> EncodeDialog(const DialogTemplate& d) {
    Writer w;
    w.U16(1);       // template version
    w.U16(0xFFFF);  // extended template signature
    w.U32(0);       // help id
    w.U32(d.exStyle);
    w.U32(d.style);
    w.U16(static_cast<uint16_t>(d.items.size()));
    w.U16(static_cast<uint16_t>(d.x));
    w.U16(static_cast<uint16_t>(d.y));
    w.U16(static_cast<uint16_t>(d.cx));
    w.U16(static_cast<uint16_t>(d.cy));
    w.Text(d.caption);
    w.U16(d.pointSize);
    w.Text(d.fontFace);
    for (const DialogItemTemplate& item : d.items) {
        w.U32(item.id);
        w.U16(static_cast<uint16_t>(item.kind));
        w.U16(static_cast<uint16_t>(item.x));
        w.U16(static_cast<uint16_t>(item.y));
        w.U16(static_cast<uint16_t>(item.cx));
        w.U16(static_cast<uint16_t>(item.cy));
        w.U32(item.style);
        w.U32(item.exStyle);
        w.Text(item.text);
        w.Text(item.className);
    }
    return w.Take();
}

bool DecodeDialog(std::span<const uint8_t> bytes, DialogTemplate* dialog) {
    Reader r(bytes);
    DialogTemplate d;
    if (r.U16() != 1 || r.U16() != 0xFFFF) return false;
    // The help id is not kept, but it must be read to reach the styles.
    r.U32();
    d.exStyle = r.U32();
    d.style = r.U32();
    const uint16_t count = r.U16();
    d.x = r.I16();
    d.y = r.I16();
    d.cx = r.I16();
    d.cy = r.I16();
    d.caption = r.Text();
    d.pointSize = r.U16();
    d.fontFace = r.Text();
    for (uint16_t i = 0; i < count && r.Ok(); ++i) {
        DialogItemTemplate item;
        item.id = r.U32();
        const uint16_t kind = r.U16();
        // Kinds start at 1, so the 0 that a read past the end gives is refused here as well.
        if (kind < 1 || kind > static_cast<uint16_t>(DialogControlKind::Custom)) return false;
        item.kind = static_cast<DialogControlKind>(kind);
        item.x = r.I16();
        item.y = r.I16();
        item.cx = r.I16();
        item.cy = r.I16();
        item.style = r.U32();
        item.exStyle = r.U32();
        item.text = r.Text();
        item.className = r.Text();
        d.items.push_back(std::move(item));
    }
    // Bytes left over count as damage too: the record must be used up exactly.
    if (!r.Ok() || !r.AtEnd()) return false;
    *dialog = std::move(d);
    return true;
}

std::vector<uint8_t> EncodeMenu(const std::vector<MenuItemTemplate>& items) {
    Writer w;
    WriteMenu(w, items);
    return w.Take();
}

// The caller's list changes only when the whole tree has been read and nothing follows it.
bool DecodeMenu(std::span<const uint8_t> bytes, std::vector<MenuItemTemplate>* items) {
    Reader r(bytes);
    std::vector<MenuItemTemplate> read;
    if (!ReadMenu(r, &read, 0) || !r.AtEnd()) return false;
    *items = std::move(read);
    return true;
}

std::vector<uint8_t> EncodeAccelerators(const std::vector<AcceleratorTemplate>& table) {
    Writer w;
    w.U16(static_cast<uint16_t>(table.size()));
    for (const AcceleratorTemplate& a : table) {
        w.U16(a.flags);
        w.U16(a.key);
        w.U32(a.command);
    }
    return w.Take();
}

bool DecodeAccelerators(std::span<const uint8_t> bytes, std::vector<AcceleratorTemplate>* table) {
    Reader r(bytes);
    const uint16_t count = r.U16();
    // Each entry takes 2 + 2 + 4 = 8 bytes, so a count of 100 needs 800 bytes still unread.
    if (!r.Need(size_t{count} * 8)) return false;  // before anything is allocated
    std::vector<AcceleratorTemplate> read(count);
    for (AcceleratorTemplate& a : read) {
        a.flags = r.U16();
        a.key = r.U16();
        a.command = r.U32();
        if (!r.Ok()) return false;
    }
    if (!r.Ok() || !r.AtEnd()) return false;
    *table = std::move(read);
    return true;
}

// Three header words and the count come first, so a toolbar with 5 ids takes 8 + 10 = 18 bytes.
std::vector<uint8_t> EncodeToolBar(const ToolBarTemplate& toolbar) {
    Writer w;
    w.U16(1);
    w.U16(toolbar.width);
    w.U16(toolbar.height);
    w.U16(static_cast<uint16_t>(toolbar.ids.size()));
    for (uint16_t id : toolbar.ids) w.U16(id);
    return w.Take();
}

bool DecodeToolBar(std::span<const uint8_t> bytes, ToolBarTemplate* toolbar) {
    Reader r(bytes);
    ToolBarTemplate t;
    if (r.U16() != 1) return false;
    t.width = r.U16();
    t.height = r.U16();
    const uint16_t count = r.U16();
    // Need only tests and does not advance, so the ids are still unread afterwards.
    if (!r.Need(size_t{count} * 2)) return false;
    for (uint16_t i = 0; i < count; ++i) t.ids.push_back(r.U16());
    // A button size of zero in either direction is refused even when the layout is sound.
    if (!r.Ok() || !r.AtEnd() || t.width == 0 || t.height == 0) return false;
    *toolbar = std::move(t);
    return true;
}

std::vector<uint8_t> EncodeVersion(const std::vector<VersionValue>& values) {
    Writer w;
    w.U16(static_cast<uint16_t>(values.size()));
    for (const VersionValue& v : values) {
        w.Text(v.key);
        w.Text(v.value);
    }
    return w.Take();
}

// Entries vary in length, so the count cannot be checked against the size beforehand; the list
// grows as pairs are read and the loop ends at the first failure. Order and repeated keys are
// kept.
bool DecodeVersion(std::span<const uint8_t> bytes, std::vector<VersionValue>* values) {
    Reader r(bytes);
    const uint16_t count = r.U16();
    std::vector<VersionValue> read;
    for (uint16_t i = 0; i < count && r.Ok(); ++i) {
        VersionValue v;
        v.key = r.Text();
        v.value = r.Text();
        read.push_back(std::move(v));
    }
    if (!r.Ok() || !r.AtEnd()) return false;
    *values = std::move(read);
    return true;
}

// The picture has no length of its own: it runs from byte 4 to the end of the record.
std::vector<uint8_t> EncodeCursor(uint16_t hotX, uint16_t hotY, std::span<const uint8_t> picture) {
    Writer w;
    w.U16(hotX);
    w.U16(hotY);
    w.Bytes(picture);
    return w.Take();
}

// The hot spot outputs are written even on failure, as 0 for a value that could not be read. The
// picture is a view of the input, and it is empty, with a true result, when the record is just 4
// bytes.
bool DecodeCursor(std::span<const uint8_t> bytes, uint16_t* hotX, uint16_t* hotY,
                  std::span<const uint8_t>* picture) {
    Reader r(bytes);
    *hotX = r.U16();
    *hotY = r.U16();
    if (!r.Ok()) return false;
    *picture = r.Rest();
    return true;
}
