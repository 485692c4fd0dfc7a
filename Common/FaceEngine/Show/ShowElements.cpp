/*
 * Keeps the element files of a package, each as a path, perhaps an open descriptor, and a flag for
 * deleting the file. Every element goes through Open to get in and CloseElementFile to get out,
 * while Move and the two Take methods hand elements from one package to another. An element must
 * have one holder at a time, because a second one would close the descriptor again and delete the
 * file under the other. Whoever copies an entry therefore clears the source.
 */
#include "ShowElements.h"

#include <unistd.h>

#include <cstring>

#include "RegularFile.h"

namespace {

// Calls f with every single-file slot of a head animation: those written in
// order, and the sound clip track, which is written after the backgrounds.
template <typename F>
void ForEachHeadAnimationSlot(F f) {
    for (int32_t slot : kHeadAnimationWriteOrder) {
        f(slot);
    }
    f(ELEM_SOUND_CLIP_TRACK);
}

void ClearFile(ElementFile& file) {
    file.path[0] = '\0';
    file.fd = -1;
    file.owned = false;
}

void ClearList(ElementList& list) {
    list.count = 0;
    for (int32_t i = 0; i < kMaxListEntries; ++i) {
        ClearFile(list.files[i]);
        list.names[i][0] = '\0';
    }
}

// The file name of `path` without its extension, cut to a display name.
void NameFromPath(const char* path, char (&name)[kInfoNameSize]) {
    // The dot is searched only after the last slash, so dots in folder names don't count.
    // "/a.b/sky.blue.jpg" gives "sky.blue", and a name without a dot is taken whole.
    const char* slash = strrchr(path, '/');
    const char* start = slash ? slash + 1 : path;
    const char* dot = strrchr(start, '.');
    size_t n = dot ? static_cast<size_t>(dot - start) : strlen(start);
    if (n > kInfoNameSize - 1) {
        n = kInfoNameSize - 1;
    }
    memcpy(name, start, n);
    name[n] = '\0';
}

}  // namespace

ShowElements::ShowElements() {
    // ElementFile has no initial values of its own. Descriptors must be -1 before anything closes
    // a slot, or a random number would be passed to close.
    for (ElementFile& file : slots_) {
        ClearFile(file);
    }
    ClearList(backgrounds_);
    ClearList(audioClips_);
}

ShowElements::~ShowElements() {
    for (ElementFile& file : slots_) {
        CloseElementFile(file);
    }
    CloseList(backgrounds_);
    CloseList(audioClips_);
}

void ShowElements::CloseElementFile(ElementFile& file) {
    if (file.fd >= 0) {
        close(file.fd);
    }
    // Only elements the package made are unlinked; the user's own files stay on the disk.
    // ClearFile afterwards makes closing the same element twice do nothing.
    if (file.owned && file.path[0] != '\0') {
        unlink(file.path);
    }
    ClearFile(file);
}

void ShowElements::Move(ElementFile& to, ElementFile& from) {
    // The old target is closed before it is overwritten, otherwise its descriptor would leak and
    // its owned file would stay behind. The source is cleared without closing, as its descriptor
    // now lives in the target.
    CloseElementFile(to);
    to = from;
    ClearFile(from);
}

int32_t ShowElements::Open(ElementFile& file, const char* path, bool owned, bool keepOpen) {
    CloseElementFile(file);
    if (path == nullptr || path[0] == '\0' || strlen(path) >= kMaxPath) {
        return 0;
    }
    int fd = OpenRegularFile(path);
    if (fd < 0) {
        return 0;
    }
    // The open also serves as a test that the path is a readable regular file, so it is done even
    // when the descriptor isn't kept. The length check above makes the strcpy fit.
    if (!keepOpen) {
        close(fd);
        fd = -1;
    }
    strcpy(file.path, path);
    file.fd = fd;
    file.owned = owned;
    return 1;
}

int32_t ShowElements::SetSlot(int32_t slot, const char* path, bool owned) {
    if (!IsSingleElementSlot(slot)) {
        return 0;
    }
    // The speech wave is copied by other readers while the package holds it.
    return Open(slots_[slot], path, owned, slot != ELEM_SPEECH);
}

int32_t ShowElements::Append(ElementList& list, const char* path, bool owned) {
    if (list.count >= kMaxListEntries) {
        return 0;
    }
    ElementFile& file = list.files[list.count];
    if (Open(file, path, owned, true) == 0) {
        return 0;
    }
    // A name set before the entry was added is kept; otherwise one is made from the path. If the
    // open fails, the count doesn't grow and the next file tries the same place.
    if (list.names[list.count][0] == '\0') {
        NameFromPath(file.path, list.names[list.count]);
    }
    ++list.count;
    return 1;
}

int32_t ShowElements::AddBackground(const char* path, bool owned) {
    return Append(backgrounds_, path, owned);
}

int32_t ShowElements::AddAudioClip(const char* path, bool owned) {
    return Append(audioClips_, path, owned);
}

int32_t ShowElements::SetName(ElementList& list, const char* name, int32_t n) {
    // The limit is the list's capacity, not its count, so that names can be given before their
    // files arrive.
    if (n < 0 || n >= kMaxListEntries || name == nullptr) {
        return 0;
    }
    CopyBounded(list.names[n], sizeof list.names[n], name);
    return 1;
}

int32_t ShowElements::SetBackgroundName(const char* name, int32_t n) {
    return SetName(backgrounds_, name, n);
}

int32_t ShowElements::SetAudioClipName(const char* name, int32_t n) {
    return SetName(audioClips_, name, n);
}

void ShowElements::CloseList(ElementList& list) {
    // Runs over the whole capacity because names may exist beyond count. File entries there are
    // already empty, so closing them has no effect.
    for (int32_t i = 0; i < kMaxListEntries; ++i) {
        CloseElementFile(list.files[i]);
        list.names[i][0] = '\0';
    }
    list.count = 0;
}

void ShowElements::CloseHeadDefinitionElements() {
    for (int32_t slot : kHeadDefinitionWriteOrder) {
        CloseElementFile(slots_[slot]);
    }
}

void ShowElements::CloseHeadAnimationElements() {
    ForEachHeadAnimationSlot([this](int32_t slot) { CloseElementFile(slots_[slot]); });
    CloseList(backgrounds_);
    CloseList(audioClips_);
}

void ShowElements::TakeHeadDefinition(ShowElements& from) {
    for (int32_t slot : kHeadDefinitionWriteOrder) {
        Move(slots_[slot], from.slots_[slot]);
    }
    ElementList& theirs = from.backgrounds_;
    for (int32_t i = 0; i < theirs.count; ++i) {
        // With 98 backgrounds here and 5 there, the first 2 move and the other 3 stay behind for
        // CloseList to close. Moved entries are already cleared, so CloseList can't close them
        // too.
        if (backgrounds_.count < kMaxListEntries) {
            int32_t n = backgrounds_.count++;
            Move(backgrounds_.files[n], theirs.files[i]);
            memcpy(backgrounds_.names[n], theirs.names[i], kInfoNameSize);
        }
    }
    CloseList(theirs);
}

void ShowElements::TakeHeadAnimation(ShowElements& from) {
    CloseHeadAnimationElements();
    ForEachHeadAnimationSlot([&](int32_t slot) { Move(slots_[slot], from.slots_[slot]); });
    // The lists are copied as plain data, descriptors included, which is why ours had to be closed
    // first. The source must then be cleared with ClearList: CloseList would close the descriptors
    // just taken and delete owned files.
    backgrounds_ = from.backgrounds_;
    audioClips_ = from.audioClips_;
    ClearList(from.backgrounds_);
    ClearList(from.audioClips_);
}

int EnsureElementFileOpen(int heldFd, const char* path, bool& ok) {
    ok = true;
    // The held descriptor is returned as it is, with its offset wherever earlier reads left it.
    // The caller must close the result only if heldFd was negative.
    if (heldFd >= 0) {
        return heldFd;
    }
    if (path == nullptr || path[0] == '\0') {
        return -1;
    }
    int fd = OpenRegularFile(path);
    ok = fd >= 0;
    return fd;
}
