// The element files of a show package: eleven single-file slots and the lists
// of backgrounds and audio clips. An element held open is owned when the
// package made it; closing an owned element deletes its file from the disk.
#pragma once

#include <cstdint>

#include "ProgramFolder.h"
#include "ShowFileFormat.h"

struct ElementFile {
    char path[kMaxPath];
    int fd;      // held open for reading, or -1
    bool owned;  // deleted from the disk when closed
};

struct ElementList {
    int32_t count;
    ElementFile files[kMaxListEntries];
    char names[kMaxListEntries][kInfoNameSize];  // display names, also of entries not yet added
};

class ShowElements {
public:
    ShowElements();
    ~ShowElements();  // closes every element

    ShowElements(const ShowElements&) = delete;
    ShowElements& operator=(const ShowElements&) = delete;

    // Only for slots where IsSingleElementSlot holds.
    const ElementFile& Slot(int32_t slot) const { return slots_[slot]; }
    const ElementList& Backgrounds() const { return backgrounds_; }
    const ElementList& AudioClips() const { return audioClips_; }

    // Closes the slot's element, then opens `path` and keeps it open (the
    // speech wave is closed again at once). 0 when the path is too long or
    // cannot be opened; the slot is then empty.
    int32_t SetSlot(int32_t slot, const char* path, bool owned);
    // Appends an entry opened like SetSlot; 0 when the list is full.
    int32_t AddBackground(const char* path, bool owned);
    int32_t AddAudioClip(const char* path, bool owned);
    // Display name of entry n (0-99), cut to 255 characters.
    int32_t SetBackgroundName(const char* name, int32_t n);
    int32_t SetAudioClipName(const char* name, int32_t n);

    void CloseHeadDefinitionElements();  // the five head definition slots
    void CloseHeadAnimationElements();   // the six head animation slots and both lists

    // Closes our head definition slots and moves those of `from` in; its
    // backgrounds are appended to ours while there is room, the rest closed.
    void TakeHeadDefinition(ShowElements& from);
    // Closes our head animation elements and moves those of `from` in.
    void TakeHeadAnimation(ShowElements& from);

private:
    static void CloseElementFile(ElementFile& file);
    static void Move(ElementFile& to, ElementFile& from);
    static int32_t Open(ElementFile& file, const char* path, bool owned, bool keepOpen);
    static int32_t Append(ElementList& list, const char* path, bool owned);
    static int32_t SetName(ElementList& list, const char* name, int32_t n);
    static void CloseList(ElementList& list);

    ElementFile slots_[kElementSlotCount];
    ElementList backgrounds_;
    ElementList audioClips_;
};

// The element's open file when it is held open; otherwise `path` opened for
// reading, which the caller closes after use. -1 with ok true when the path is
// empty, -1 with ok false when the open fails.
int EnsureElementFileOpen(int heldFd, const char* path, bool& ok);
