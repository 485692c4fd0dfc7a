/*
 * Reads and writes projects and packs, and holds what was read: the element files, the info
 * records, and the path and identity of each file. A read checks the file's start, its size limits
 * and the temporary folder's room, then extracts chunks to temporary files and takes the result
 * over only when all of it succeeded. A write begins with BeginReplace, fills the output through
 * WritePackBody and WriteElementChunk, and ends with CommitReplace. A project holds whole packs as
 * chunks, so it uses the same pack code on temporary files. The identity kept from the last read
 * or write lets a later write notice that the file on disk has changed.
 */
#include "ShowPackage.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "PackFile.h"
#include "SafeFileWriter.h"
#include "ShowElements.h"
#include "ShowFileBreach.h"
#include "ShowInfoRecords.h"
#include "TempFile.h"
#include "TempFileName.h"
#include "TempFolderRoom.h"

namespace {

// The length field of a chunk is 32 bits wide; WriteElementChunk refuses a longer file rather than
// store a cut-off length.
constexpr uint64_t kMaxChunkLength = 0xFFFFFFFFu;

// Gives nullptr instead of throwing when memory is short, so each caller has to test the result.
std::unique_ptr<uint8_t[]> NewCopyBuffer() {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kPackCopyBufferSize]);
}

// A path of kMaxPath characters is refused because its NUL would need one byte more. The strcpy
// calls into the path members rely on this check having been made.
bool FitsPath(const char* path) {
    return path != nullptr && path[0] != '\0' && strlen(path) < kMaxPath;
}

// A temporary file made for one operation and deleted when it ends.
class ScopedTempFile {
public:
    // An empty path means there is nothing to delete; the destructor, Remove and Release all go by
    // that.
    ScopedTempFile() { path[0] = '\0'; }
    ~ScopedTempFile() { Remove(); }
    ScopedTempFile(const ScopedTempFile&) = delete;
    ScopedTempFile& operator=(const ScopedTempFile&) = delete;

    bool Make(const char* prefix) { return MakeTempFileName(prefix, 0, path) == 1; }
    // Emptying the path makes a second call harmless, so a file can be removed early and the
    // destructor still runs.
    void Remove() {
        if (path[0] != '\0') {
            unlink(path);
            path[0] = '\0';
        }
    }
    // The file now belongs to someone else.
    void Release() { path[0] = '\0'; }

    char path[kMaxPath];
};

// Used for messages only, so a folder that cannot be told becomes an empty text and not an error
// of its own.
std::string TempFolderName() {
    char folder[kMaxPath];
    return GetTempFolder(folder, sizeof folder) ? folder : "";
}

// The temporary folder's room; without limit when it cannot be told, and
// then the extraction's own errors tell what went wrong.
TempFolderRoom TempRoom() {
    // These values stand if the call below cannot fill them in: no need exceeds UINT64_MAX, so
    // HasTempRoom then lets everything through.
    TempFolderRoom room{1, UINT64_MAX};
    GetTempFolderRoom(room);
    return room;
}

// The first entry named `name` (ignoring case), or -1.
int32_t FindNamedEntry(const ElementList& list, const char* name) {
    // A null name ends the loop at once and gives -1. Of several entries with the same name, the
    // lowest index wins.
    for (int32_t i = 0; name != nullptr && i < list.count; ++i) {
        if (strcasecmp(list.names[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// The braces zero the records, so every text starts as an empty string and every number as 0,
// which the short-record overlay and the getters build on.
ShowPackage::ShowPackage(MessageSink* sink)
    : sink_(sink), elements_(new ShowElements), info_(new ShowInfoRecords{}) {
    projectPath_[0] = '\0';
    headDefinitionPath_[0] = '\0';
    headAnimationPath_[0] = '\0';
}

ShowPackage::~ShowPackage() = default;

void ShowPackage::SetMessageSink(MessageSink* sink) {
    sink_ = sink;
}

// Without a sink errors go unreported and only the return values tell. A null path can arrive here
// from the FitsPath checks and is passed on as an empty text.
void ShowPackage::ReportFileError(FileErrorCause cause, const char* path) const {
    if (sink_ != nullptr) {
        sink_->ShowFileError(cause, path != nullptr ? path : "");
    }
}

// A null argument is left out, not sent as an empty text, so arg1 given alone would become the
// first argument.
void ShowPackage::ReportMessage(int32_t stringId, const char* arg0, const char* arg1) const {
    std::vector<std::string> args;
    if (arg0 != nullptr) {
        args.emplace_back(arg0);
    }
    if (arg1 != nullptr) {
        args.emplace_back(arg1);
    }
    ReportMessage(stringId, args);
}

void ShowPackage::ReportMessage(int32_t stringId, const std::vector<std::string>& args) const {
    if (sink_ != nullptr) {
        sink_->ShowMessage(stringId, args);
    }
}

// An empty part means the limit was broken by a total and not by one element or chunk. The message
// for a part has the part's name as second argument, ahead of the size and the cap.
void ShowPackage::ReportBreach(const char* path, const ShowFileBreach& breach) const {
    const std::string bytes = std::to_string(breach.bytes);
    const std::string cap = std::to_string(breach.cap);
    if (breach.part.empty()) {
        ReportMessage(IDS_SHOW_FILE_TOO_LARGE, {path, bytes, cap});
    } else {
        ReportMessage(IDS_SHOW_PART_TOO_LARGE, {path, breach.part, bytes, cap});
    }
}

bool ShowPackage::HasTempRoom(const char* path, uint64_t needed,
                              const TempFolderRoom& room) const {
    // An exact fit passes: 1,000 bytes needed with 1,000 free is accepted, 1,001 is refused.
    if (needed <= room.freeBytes) {
        return true;
    }
    ReportMessage(IDS_SHOW_NO_TEMP_ROOM,
                  {path, std::to_string(needed), TempFolderName(), std::to_string(room.freeBytes)});
    return false;
}

// Forgets files and elements but leaves the info records alone; ReadProject, which calls this,
// assigns them itself afterwards.
void ShowPackage::Reset() {
    projectPath_[0] = '\0';
    headDefinitionPath_[0] = '\0';
    headAnimationPath_[0] = '\0';
    projectIdentity_ = {};
    headDefinitionIdentity_ = {};
    headAnimationIdentity_ = {};
    ResetHeadDefinition();
    ResetHeadAnimation();
}

void ShowPackage::ResetHeadDefinition() {
    elements_->CloseHeadDefinitionElements();
}

void ShowPackage::ResetHeadAnimation() {
    elements_->CloseHeadAnimationElements();
}

// Reading --------------------------------------------------------------------

bool ShowPackage::ReadFileStart(PackFile& file, const char* path, const char* magic,
                                size_t magicSize, int32_t badMagicId) const {
    // Sized for the longest magic, 43 bytes with its NUL; the test below keeps a longer one from
    // overrunning it.
    char found[kMaxShowFileMagicSize];
    // A file too short for the magic is reported as a bad magic, not as a read error, since it is
    // simply no file of this kind. The NUL is compared too, so a text that merely begins with the
    // magic does not pass.
    if (magicSize > sizeof found || file.Read(found, magicSize) != PackRead::Ok ||
        memcmp(found, magic, magicSize) != 0) {
        ReportMessage(badMagicId, path);
        return false;
    }
    uint16_t version = 0;
    PackRead read = file.ReadU16(version);
    if (read != PackRead::Ok) {
        ReportFileError(CauseOf(read), path);
        return false;
    }
    // Version 9 and everything below are accepted, 10 is refused. The number is not handed on, so
    // the rest of the reading is the same for all versions.
    if (version > kShowFileVersion) {
        ReportMessage(IDS_FILE_VERSION_NEWER, std::to_string(version).c_str(),
                      std::to_string(kShowFileVersion).c_str());
        return false;
    }
    return true;
}

// Copies the next `length` bytes of `file` into the temporary file `target`, leaving `file` on the
// following chunk. After a failure the target may be half written; the ScopedTempFile behind it
// deletes it.
bool ShowPackage::ExtractChunk(PackFile& file, const char* path, uint64_t length,
                               const char* target, uint8_t* copyBuffer) const {
    PackFile out;
    if (!out.CreateTempWrite(target)) {
        ReportFileError(FileErrorCause::Open, target);
        return false;
    }
    FileErrorCause cause = FileErrorCause::Read;
    if (!out.CopyFrom(file, length, copyBuffer, cause)) {
        // The cause tells which side of the copy failed, and the message names that file.
        ReportFileError(cause, cause == FileErrorCause::Write ? target : path);
        return false;
    }
    // Closing can still bring out a write error, so the file counts as extracted only after this
    // succeeds.
    if (!out.Close()) {
        ReportFileError(FileErrorCause::Write, target);
        return false;
    }
    return true;
}

// Works in two stages: every chunk is copied to a temporary file, then the parts asked for in
// `flags` are parsed from those files. The package itself changes only in the last block, so any
// return of 0 leaves it as it was.
int32_t ShowPackage::ReadProject(const char* path, int32_t flags) {
    if (!FitsPath(path)) {
        ReportFileError(FileErrorCause::BadPath, path);
        return 0;
    }
    std::unique_ptr<uint8_t[]> buffer = NewCopyBuffer();
    if (!buffer) {
        return 0;
    }
    PackFile file;
    if (!file.OpenRead(path)) {
        ReportFileError(FileErrorCause::Open, path);
        return 0;
    }
    // Taken from the open file and not from the path, so it describes the file whose bytes are
    // read below. WriteProject later compares the target with it.
    const FileIdentity identity = file.Identity();
    if (!ReadFileStart(file, path, kProjectMagic, sizeof kProjectMagic, IDS_PROJECT_BAD_MAGIC)) {
        return 0;
    }
    const TempFolderRoom room = TempRoom();
    // The chunk loop below continues right after the version, so the check has to leave the read
    // position where it found it.
    ProjectRoom needs{};
    if (const std::optional<ShowFileBreach> breach = FindProjectBreach(file, room.blockSize, needs)) {
        ReportBreach(path, *breach);
        return 0;
    }
    // All chunks are copied whatever the flags say, and each pack asked for is then extracted once
    // more into its elements. With 50 MB of chunks and packs needing 20 MB and 30 MB, reading only
    // the head definition takes 50 + 20 = 70 MB.
    const uint64_t needed = needs.chunks +
                            (flags & READ_PROJECT_HEAD_DEFINITION ? needs.headDefinition : 0) +
                            (flags & READ_PROJECT_HEAD_ANIMATION ? needs.headAnimation : 0);
    if (!HasTempRoom(path, needed, room)) {
        return 0;
    }

    // Deleted on every way out of this method. A part that was asked for but has no chunk leaves
    // nothing written here, and parsing it below fails.
    ScopedTempFile infoFile;
    ScopedTempFile headDefinitionFile;
    ScopedTempFile headAnimationFile;
    if (!infoFile.Make("~nf") || !headDefinitionFile.Make("~hd") ||
        !headAnimationFile.Make("~ha")) {
        ReportFileError(FileErrorCause::Open, TempFolderName().c_str());
        return 0;
    }
    for (;;) {
        uint32_t tag = 0;
        PackRead read = file.ReadU32(tag);
        if (read != PackRead::Ok) {
            ReportFileError(CauseOf(read), path);
            return 0;
        }
        // Tested before the length is read, because the end tag has none. A project has to carry
        // this tag: running out of file instead is an error, unlike in a pack.
        if (tag == PROJECT_CHUNK_END) {
            break;
        }
        const char* target = tag == PROJECT_CHUNK_INFO  ? infoFile.path
                             : tag == PROJECT_CHUNK_HDP ? headDefinitionFile.path
                             : tag == PROJECT_CHUNK_HAP ? headAnimationFile.path
                                                        : nullptr;
        // Chunks may come in any order, but an unknown tag refuses the whole project.
        if (target == nullptr) {
            ReportMessage(IDS_PACK_BAD_CHUNK);
            return 0;
        }
        uint32_t length = 0;
        read = file.ReadU32(length);
        if (read != PackRead::Ok) {
            ReportFileError(CauseOf(read), path);
            return 0;
        }
        if (!ExtractChunk(file, path, length, target, buffer.get())) {
            return 0;
        }
    }
    file.Close();

    // Everything is read into fresh state and taken over only on success.
    ShowInfoRecords info = *info_;
    std::unique_ptr<ShowElements> headDefinition;
    std::unique_ptr<ShowElements> headAnimation;
    // The three steps fill the same `info`, starting from the current records so that short
    // records keep what is there. ReadInfoRecords accepts all eight tags from any file, so where
    // two files set the same field the later step wins.
    if ((flags & READ_PROJECT_INFO) && !ReadInfoFileInto(infoFile.path, info)) {
        return 0;
    }
    if (flags & READ_PROJECT_HEAD_DEFINITION) {
        headDefinition.reset(new (std::nothrow) ShowElements);
        if (!headDefinition ||
            !ReadPackInto(headDefinitionFile.path, 1, *headDefinition, info, buffer.get())) {
            return 0;
        }
    }
    if (flags & READ_PROJECT_HEAD_ANIMATION) {
        headAnimation.reset(new (std::nothrow) ShowElements);
        if (!headAnimation ||
            !ReadPackInto(headAnimationFile.path, 0, *headAnimation, info, buffer.get())) {
            return 0;
        }
    }

    // Only a full read drops everything. After a partial one, the elements, path and identity of
    // the pack that was not asked for stay in place.
    if (flags == READ_PROJECT_ALL) {
        Reset();
    }
    // A pack read out of a project has no file of its own any more.
    if (headDefinition) {
        // With the path emptied, WritePack refuses to write this pack until WritePackAs gives it a
        // file.
        elements_->TakeHeadDefinition(*headDefinition);
        headDefinitionPath_[0] = '\0';
        headDefinitionIdentity_ = {};
    }
    if (headAnimation) {
        elements_->TakeHeadAnimation(*headAnimation);
        headAnimationPath_[0] = '\0';
        headAnimationIdentity_ = {};
    }
    *info_ = info;
    // The project's path and identity are taken over after a partial read as well.
    strcpy(projectPath_, path);
    projectIdentity_ = identity;
    return 1;
}

// Unlike a pack out of a project, one read here keeps its path and identity, so WritePack can
// write back to the same file. The other pack's elements are not touched.
int32_t ShowPackage::ReadPack(const char* path, int32_t headDefinition) {
    if (!FitsPath(path)) {
        ReportFileError(FileErrorCause::BadPath, path);
        return 0;
    }
    std::unique_ptr<uint8_t[]> buffer = NewCopyBuffer();
    std::unique_ptr<ShowElements> elements(new (std::nothrow) ShowElements);
    if (!buffer || !elements) {
        return 0;
    }
    // Reading works on a copy, so a file that fails halfway leaves the current records alone.
    ShowInfoRecords info = *info_;
    FileIdentity identity;
    if (!ReadPackInto(path, headDefinition, *elements, info, buffer.get(), &identity)) {
        return 0;
    }
    if (headDefinition) {
        elements_->TakeHeadDefinition(*elements);
        strcpy(headDefinitionPath_, path);
        headDefinitionIdentity_ = identity;
    } else {
        elements_->TakeHeadAnimation(*elements);
        strcpy(headAnimationPath_, path);
        headAnimationIdentity_ = identity;
    }
    *info_ = info;
    return 1;
}

// Parses one pack into `elements` and `info`, both of which may be partly filled when it returns
// 0; callers pass fresh or copied objects and drop them on failure. `identity` may be null, as it
// is for a pack extracted from a project, whose temporary file is of no later interest.
int32_t ShowPackage::ReadPackInto(const char* path, int32_t headDefinition, ShowElements& elements,
                                  ShowInfoRecords& info, uint8_t* copyBuffer,
                                  FileIdentity* identity) const {
    PackFile file;
    if (!file.OpenRead(path)) {
        ReportFileError(FileErrorCause::Open, path);
        return 0;
    }
    if (identity != nullptr) {
        *identity = file.Identity();
    }
    const char* magic = headDefinition ? kHeadDefinitionMagic : kHeadAnimationMagic;
    size_t magicSize = headDefinition ? sizeof kHeadDefinitionMagic : sizeof kHeadAnimationMagic;
    if (!ReadFileStart(file, path, magic, magicSize, IDS_PACK_BAD_MAGIC)) {
        return 0;
    }
    // Looked up anew, so for a pack out of a project the chunks already copied to the temporary
    // folder count as used room.
    const TempFolderRoom room = TempRoom();
    uint64_t needed = 0;
    if (const std::optional<ShowFileBreach> breach =
            FindPackBreach(file, headDefinition != 0, room.blockSize, needed)) {
        ReportBreach(path, *breach);
        return 0;
    }
    if (!HasTempRoom(path, needed, room)) {
        return 0;
    }
    FileErrorCause cause = FileErrorCause::Read;
    // The records come right after the version, and the call stops at the first element chunk,
    // where the loop below takes over.
    if (!ReadInfoRecords(file, info, cause)) {
        ReportFileError(cause, path);
        return 0;
    }

    // Names are matched to files by count, not by adjacency: the first name chunk names entry 0,
    // the second entry 1, wherever they stand among the file chunks.
    int32_t backgroundNames = 0;
    int32_t audioClipNames = 0;
    for (;;) {
        uint32_t tag = 0;
        PackRead read = file.ReadU32(tag);
        // Only the end met while reading a tag is the regular end. A file that stops between a tag
        // and its length falls through to the error below.
        if (read == PackRead::AtEnd) {
            return 1;  // a pack ends where its file ends
        }
        uint32_t length = 0;
        if (read == PackRead::Ok) {
            read = file.ReadU32(length);
        }
        if (read != PackRead::Ok) {
            ReportFileError(CauseOf(read), path);
            return 0;
        }
        // A tag that belongs only to the other kind of pack is refused just like an unknown one.
        const ElementTagInfo* entry = FindElementTag(tag);
        if (entry == nullptr ||
            !(headDefinition ? entry->inHeadDefinition : entry->inHeadAnimation)) {
            ReportMessage(IDS_PACK_BAD_CHUNK);
            return 0;
        }
        // Checked before a temporary file is made, so a chunk cut short is reported as such and
        // nothing is extracted for it.
        if (length > file.Remaining()) {
            ReportFileError(FileErrorCause::EndOfFile, path);
            return 0;
        }

        if (tag == TAG_BGDN || tag == TAG_ADDN) {
            char name[kInfoNameSize] = "";
            // The buffer starts zeroed and its last byte is never read into, so the name always
            // ends in a NUL. A length of 300 reads 255 bytes and skips 45.
            size_t taken = length < kInfoNameSize - 1 ? length : kInfoNameSize - 1;
            if (file.Read(name, taken) != PackRead::Ok || !file.Skip(length - taken)) {
                ReportFileError(FileErrorCause::Read, path);
                return 0;
            }
            int32_t& count = tag == TAG_BGDN ? backgroundNames : audioClipNames;
            // Names beyond the 100th are read past and dropped, in step with the files, which are
            // skipped once their list is full.
            if (count < kMaxListEntries) {
                if (tag == TAG_BGDN) {
                    elements.SetBackgroundName(name, count);
                } else {
                    elements.SetAudioClipName(name, count);
                }
            }
            ++count;
            continue;
        }
        bool listFull = (tag == TAG_BGRJ && elements.Backgrounds().count >= kMaxListEntries) ||
                        (tag == TAG_ADWA && elements.AudioClips().count >= kMaxListEntries);
        // Covers tags that are allowed but have no element to extract, and list entries past the
        // limit. Both are passed over without failing the pack.
        if (entry->prefix == nullptr || listFull) {
            if (!file.Skip(length)) {
                ReportFileError(FileErrorCause::Read, path);
                return 0;
            }
            continue;
        }

        ScopedTempFile extracted;
        if (!extracted.Make(entry->prefix)) {
            ReportMessage(IDS_PACK_BAD_CHUNK);
            return 0;
        }
        if (!ExtractChunk(file, path, length, extracted.path, copyBuffer)) {
            return 0;
        }
        // The true argument hands the temporary file over to the elements.
        int32_t registered = tag == TAG_BGRJ ? elements.AddBackground(extracted.path, true)
                             : tag == TAG_ADWA
                                 ? elements.AddAudioClip(extracted.path, true)
                                 : elements.SetSlot(entry->slot, extracted.path, true);
        if (!registered) {
            ReportFileError(FileErrorCause::Open, extracted.path);
            return 0;
        }
        // Must follow the registration: released earlier, a failed registration would leave the
        // file behind; not released, the destructor would delete a file the elements now use.
        extracted.Release();
    }
}

int32_t ShowPackage::ReadInfoFile(const char* path) {
    ShowInfoRecords info = *info_;
    if (!FitsPath(path) || !ReadInfoFileInto(path, info)) {
        return 0;
    }
    *info_ = info;
    return 1;
}

// Such a file is bare records with neither magic nor version, the form WriteInfoFile produces and
// a project's info chunk holds.
int32_t ShowPackage::ReadInfoFileInto(const char* path, ShowInfoRecords& info) const {
    PackFile file;
    if (!file.OpenRead(path)) {
        ReportFileError(FileErrorCause::Open, path);
        return 0;
    }
    FileErrorCause cause = FileErrorCause::Read;
    if (!ReadInfoRecords(file, info, cause)) {
        ReportFileError(cause, path);
        return 0;
    }
    return 1;
}

// Writing --------------------------------------------------------------------

int32_t ShowPackage::WriteInfoFile(const char* path, int32_t kind) const {
    PackFile file;
    if (!FitsPath(path) || !file.CreateWrite(path)) {
        ReportFileError(FileErrorCause::Open, path);
        return 0;
    }
    // An unknown kind fails inside WriteInfoRecords and is therefore reported as a write error.
    if (!WriteInfoRecords(file, *info_, kind) || !file.Close()) {
        ReportFileError(FileErrorCause::Write, path);
        return 0;
    }
    return 1;
}

int32_t ShowPackage::WriteProjectAs(const char* path) {
    if (!FitsPath(path)) {
        ReportFileError(FileErrorCause::BadPath, path);
        return 0;
    }
    // The path is adopted before writing, so it remains the project's path even if the write
    // fails.
    strcpy(projectPath_, path);
    projectIdentity_ = {};  // a file chosen anew: whatever stands there is replaced
    return WriteProject();
}

int32_t ShowPackage::WritePackAs(const char* path, int32_t headDefinition) {
    if (!FitsPath(path)) {
        ReportFileError(FileErrorCause::BadPath, path);
        return 0;
    }
    // As with a project, the new path stays whatever the write's outcome, and the cleared identity
    // lets an existing file there be replaced.
    strcpy(headDefinition ? headDefinitionPath_ : headAnimationPath_, path);
    (headDefinition ? headDefinitionIdentity_ : headAnimationIdentity_) = {};
    return WritePack(headDefinition);
}

// First half of every write to a user's file: it prepares the copy buffer and points `out` at the
// writer's descriptor. The caller fills `out` and finishes with CommitReplace.
bool ShowPackage::BeginReplace(const char* target, const FileIdentity& identity,
                               SafeFileWriter& writer, PackFile& out,
                               std::unique_ptr<uint8_t[]>& copyBuffer) const {
    // The state of a package that has no file yet, or of a pack that came out of a project.
    if (target[0] == '\0') {
        ReportFileError(FileErrorCause::Open, target);
        return false;
    }
    copyBuffer = NewCopyBuffer();
    if (!copyBuffer) {
        return false;
    }
    // The user's file: written where its links lead.
    if (!writer.BeginUserFile(target)) {
        if (!writer.RefusedLink().empty()) {
            ReportMessage(IDS_LINK_NOT_FOLLOWED, target, writer.RefusedLink().c_str());
        } else {
            ReportFileError(FileErrorCause::Open, target);
        }
        return false;
    }
    // Makes the commit fail if the target is no longer the file last read or written here, so
    // changes made by another program are not overwritten unnoticed.
    if (identity.known) {
        writer.RequireTarget(identity);
    }
    out.AttachWrite(writer.fd());
    return true;
}

int32_t ShowPackage::CommitReplace(SafeFileWriter& writer, const char* target,
                                   FileIdentity& identity) const {
    // A changed target gets its own message, since the new content was fine and only the file in
    // its place was not the expected one.
    if (!writer.Commit()) {
        if (writer.TargetChanged()) {
            ReportMessage(IDS_FILE_CHANGED_ON_DISK, target);
        } else {
            ReportFileError(FileErrorCause::Write, target);
        }
        return 0;
    }
    // The file just written becomes the expected one; with the old identity kept, the next save
    // would take our own file for a foreign change.
    identity = writer.Written();
    return 1;
}

int32_t ShowPackage::WritePack(int32_t headDefinition) {
    const char* target = headDefinition ? headDefinitionPath_ : headAnimationPath_;
    // A reference to the member, so CommitReplace updates the package's own identity.
    FileIdentity& identity = headDefinition ? headDefinitionIdentity_ : headAnimationIdentity_;
    std::unique_ptr<uint8_t[]> buffer;
    SafeFileWriter writer;
    PackFile out;
    if (!BeginReplace(target, identity, writer, out, buffer) ||
        !WritePackBody(out, headDefinition, buffer.get(), target)) {
        return 0;
    }
    return CommitReplace(writer, target, identity);
}

// Builds the info block and both packs as temporary files first, because a chunk's length stands
// before its data and is known only once the content is complete. They are then copied into the
// project one by one.
int32_t ShowPackage::WriteProject() {
    std::unique_ptr<uint8_t[]> buffer;
    SafeFileWriter writer;
    PackFile out;
    if (!BeginReplace(projectPath_, projectIdentity_, writer, out, buffer)) {
        return 0;
    }
    if (!out.Write(kProjectMagic, sizeof kProjectMagic) || !out.WriteU16(kShowFileVersion)) {
        ReportFileError(FileErrorCause::Write, projectPath_);
        return 0;
    }

    ScopedTempFile headDefinitionFile;
    ScopedTempFile headAnimationFile;
    ScopedTempFile infoFile;
    if (!headDefinitionFile.Make("~hd") || !headAnimationFile.Make("~ha") ||
        !infoFile.Make("~nf")) {
        ReportFileError(FileErrorCause::Open, TempFolderName().c_str());
        return 0;
    }
    if (!WriteInfoFile(infoFile.path, INFO_KIND_PROJECT)) {
        return 0;
    }
    // Runs for 1, the head definition, then 0, the head animation. Both get the same bytes as a
    // pack file of their own, which is why ReadProject can hand them to ReadPackInto.
    for (int32_t headDefinition = 1; headDefinition >= 0; --headDefinition) {
        const char* path = headDefinition ? headDefinitionFile.path : headAnimationFile.path;
        PackFile pack;
        if (!pack.CreateWrite(path)) {
            ReportFileError(FileErrorCause::Open, path);
            return 0;
        }
        if (!WritePackBody(pack, headDefinition, buffer.get(), path)) {
            return 0;
        }
        // Closed before the file is opened again by path below, so that the copy sees all of its
        // content.
        if (!pack.Close()) {
            ReportFileError(FileErrorCause::Write, path);
            return 0;
        }
    }

    struct {
        uint32_t tag;
        ScopedTempFile* file;
    } const chunks[] = {{PROJECT_CHUNK_INFO, &infoFile},
                        {PROJECT_CHUNK_HDP, &headDefinitionFile},
                        {PROJECT_CHUNK_HAP, &headAnimationFile}};
    for (const auto& chunk : chunks) {
        // The -1 says no descriptor is held, so the call opens the file by path and closes it
        // again.
        if (!WriteElementChunk(out, chunk.tag, chunk.file->path, -1, buffer.get(), projectPath_)) {
            return 0;
        }
        // Frees the room in the temporary folder as soon as the content is in the project, without
        // waiting for the end of the method.
        chunk.file->Remove();
    }
    if (!out.WriteU32(PROJECT_CHUNK_END)) {
        ReportFileError(FileErrorCause::Write, projectPath_);
        return 0;
    }
    return CommitReplace(writer, projectPath_, projectIdentity_);
}

// Writes a whole pack from magic to last element, with no end tag, as the reader stops at the end
// of the file. `outPath` serves only to name the output in messages.
int32_t ShowPackage::WritePackBody(PackFile& out, int32_t headDefinition, uint8_t* copyBuffer,
                                   const char* outPath) const {
    bool ok = headDefinition ? out.Write(kHeadDefinitionMagic, sizeof kHeadDefinitionMagic)
                             : out.Write(kHeadAnimationMagic, sizeof kHeadAnimationMagic);
    ok = ok && out.WriteU16(kShowFileVersion) &&
         WriteInfoRecords(out, *info_,
                          headDefinition ? INFO_KIND_HEAD_DEFINITION : INFO_KIND_HEAD_ANIMATION);
    if (!ok) {
        ReportFileError(FileErrorCause::Write, outPath);
        return 0;
    }
    // An empty slot succeeds without writing anything, so a pack may lack any of its elements.
    auto writeSlot = [&](int32_t slot) {
        const ElementFile& file = elements_->Slot(slot);
        return WriteElementChunk(out, ElementSlotTag(slot), file.path, file.fd, copyBuffer,
                                 outPath) != 0;
    };
    // Each list entry is preceded by its display name, text and NUL.
    auto writeList = [&](const ElementList& list, uint32_t nameTag, uint32_t fileTag) {
        for (int32_t i = 0; i < list.count; ++i) {
            // The NUL is counted: the name "Park" is stored with length 5.
            uint32_t length = static_cast<uint32_t>(strlen(list.names[i]) + 1);
            if (!out.WriteU32(nameTag) || !out.WriteU32(length) ||
                !out.Write(list.names[i], length)) {
                ReportFileError(FileErrorCause::Write, outPath);
                return false;
            }
            const ElementFile& file = list.files[i];
            if (!WriteElementChunk(out, fileTag, file.path, file.fd, copyBuffer, outPath)) {
                return false;
            }
        }
        return true;
    };
    if (headDefinition) {
        for (int32_t slot : kHeadDefinitionWriteOrder) {
            if (!writeSlot(slot)) {
                return 0;
            }
        }
        return 1;
    }
    for (int32_t slot : kHeadAnimationWriteOrder) {
        if (!writeSlot(slot)) {
            return 0;
        }
    }
    // The order of the operands is the order in the file, and the first failure stops the rest.
    if (!writeList(elements_->Backgrounds(), TAG_BGDN, TAG_BGRJ) ||
        !writeSlot(ELEM_SOUND_CLIP_TRACK) ||
        !writeList(elements_->AudioClips(), TAG_ADDN, TAG_ADWA)) {
        return 0;
    }
    return 1;
}

// Writes one tag, length and content from an element's file. `heldFd` is a descriptor the caller
// already holds, or negative to have the file opened by path.
int32_t ShowPackage::WriteElementChunk(PackFile& out, uint32_t tag, const char* path, int heldFd,
                                       uint8_t* copyBuffer, const char* outPath) const {
    bool ok = true;
    // Gives back the held descriptor or a newly opened one. A negative result with `ok` still true
    // means there is no file; with `ok` false, opening it failed.
    int fd = EnsureElementFileOpen(heldFd, path, ok);
    if (!ok) {
        ReportFileError(FileErrorCause::Open, path);
        return 0;
    }
    if (fd < 0) {
        return 1;  // no file: the chunk is left out
    }
    int64_t length = FileLength(fd);
    FileErrorCause cause = FileErrorCause::Read;
    // A length that cannot be told and one above 4,294,967,295 both end as a read error on the
    // element, before any of the chunk is written.
    if (length < 0 || static_cast<uint64_t>(length) > kMaxChunkLength) {
        ok = false;
    } else if (!out.WriteU32(tag) || !out.WriteU32(static_cast<uint32_t>(length))) {
        ok = false;
        cause = FileErrorCause::Write;
    } else {
        // The length is already in the output, so the copy has to deliver exactly that many bytes
        // or the following chunk would be read from the wrong place.
        ok = out.CopyWholeFile(fd, static_cast<uint64_t>(length), copyBuffer, cause);
    }
    // Closes only what was opened here; a held descriptor still belongs to the elements.
    if (fd != heldFd) {
        close(fd);
    }
    if (!ok) {
        ReportFileError(cause, cause == FileErrorCause::Write ? outPath : path);
        return 0;
    }
    return 1;
}

// Lookups --------------------------------------------------------------------

void ShowPackage::GetProjectPath(char* buffer, size_t size) const {
    CopyBounded(buffer, size, projectPath_);
}

void ShowPackage::GetHeadDefinitionPath(char* buffer, size_t size) const {
    CopyBounded(buffer, size, headDefinitionPath_);
}

void ShowPackage::GetHeadAnimationPath(char* buffer, size_t size) const {
    CopyBounded(buffer, size, headAnimationPath_);
}

// `index` matters for the two lists only. One outside the list gives an empty text.
void ShowPackage::GetElementPath(char* buffer, size_t size, int32_t slot, int32_t index) const {
    if (buffer == nullptr || size == 0) {
        return;
    }
    if (IsSingleElementSlot(slot)) {
        CopyBounded(buffer, size, elements_->Slot(slot).path);
        return;
    }
    if (slot == ELEM_BACKGROUND || slot == ELEM_AUDIO_CLIP) {
        const ElementList& list =
            slot == ELEM_BACKGROUND ? elements_->Backgrounds() : elements_->AudioClips();
        CopyBounded(buffer, size, index >= 0 && index < list.count ? list.files[index].path : "");
        return;
    }
    // For a slot that names no element the buffer keeps its earlier content, with only its last
    // byte forced to NUL.
    buffer[size - 1] = '\0';
}

// Without a match the buffer is emptied and 0 returned.
int32_t ShowPackage::FindBackgroundPath(char* buffer, size_t size, const char* name) const {
    const ElementList& list = elements_->Backgrounds();
    int32_t i = FindNamedEntry(list, name);
    CopyBounded(buffer, size, i >= 0 ? list.files[i].path : "");
    return i >= 0 ? 1 : 0;
}

// Without a match the buffer is left as it was, unlike in FindBackgroundPath, so look at the
// result before using it.
int32_t ShowPackage::FindAudioClipPath(char* buffer, size_t size, const char* name) const {
    const ElementList& list = elements_->AudioClips();
    int32_t i = FindNamedEntry(list, name);
    if (i < 0) {
        return 0;
    }
    CopyBounded(buffer, size, list.files[i].path);
    return 1;
}

int32_t ShowPackage::SetBackgroundName(const char* name, int32_t n) {
    return elements_->SetBackgroundName(name, n);
}

int32_t ShowPackage::SetAudioClipName(const char* name, int32_t n) {
    return elements_->SetAudioClipName(name, n);
}

// `owned` tells whether the file is handed over to the elements, as the reader does with the
// temporary files it extracts.
int32_t ShowPackage::SetElementPath(const char* path, int32_t slot, bool owned) {
    return elements_->SetSlot(slot, path, owned);
}

int32_t ShowPackage::AddBackground(const char* path, bool owned) {
    return elements_->AddBackground(path, owned);
}

int32_t ShowPackage::AddAudioClip(const char* path, bool owned) {
    return elements_->AddAudioClip(path, owned);
}

// Info records ---------------------------------------------------------------

namespace {

int32_t CopyOut(const FileInfoBlock& from, FileInfoBlock* to) {
    if (to == nullptr) {
        return 0;
    }
    *to = from;
    return 1;
}

// A caller's block may have texts that fill their fields. Terminating them here, as decoding does
// for blocks from files, keeps every text in the records NUL-terminated.
int32_t CopyIn(const FileInfoBlock* from, FileInfoBlock& to) {
    if (from == nullptr) {
        return 0;
    }
    to = *from;
    TerminateFileInfoTexts(to);
    return 1;
}

}  // namespace

// Fails only on a null block; before any project has been read or set, the copy is all zeros.
int32_t ShowPackage::GetProjectFileInfo(FileInfoBlock* block) const {
    return CopyOut(info_->projectFile, block);
}

int32_t ShowPackage::GetHeadDefinitionFileInfo(FileInfoBlock* block) const {
    return CopyOut(info_->headDefinitionFile, block);
}

int32_t ShowPackage::GetHeadAnimationFileInfo(FileInfoBlock* block) const {
    return CopyOut(info_->headAnimationFile, block);
}

// Changes the records in memory only; they reach a file with the next write.
int32_t ShowPackage::SetProjectFileInfo(const FileInfoBlock* block) {
    return CopyIn(block, info_->projectFile);
}

int32_t ShowPackage::SetHeadDefinitionFileInfo(const FileInfoBlock* block) {
    return CopyIn(block, info_->headDefinitionFile);
}

int32_t ShowPackage::SetHeadAnimationFileInfo(const FileInfoBlock* block) {
    return CopyIn(block, info_->headAnimationFile);
}

// Flag i is the 32-bit integer at byte 4 * i of the flags record, so flag 6 takes bytes 24 to 27.
// All seven are 0 until a record sets them.
int32_t ShowPackage::GetAnimationFlag0() const {
    return info_->animationFlags[0];
}
int32_t ShowPackage::GetAnimationFlag1() const {
    return info_->animationFlags[1];
}
int32_t ShowPackage::GetAnimationFlag2() const {
    return info_->animationFlags[2];
}
int32_t ShowPackage::GetAnimationFlag3() const {
    return info_->animationFlags[3];
}
int32_t ShowPackage::GetAnimationFlag4() const {
    return info_->animationFlags[4];
}
int32_t ShowPackage::GetAnimationFlag5() const {
    return info_->animationFlags[5];
}
int32_t ShowPackage::GetAnimationFlag6() const {
    return info_->animationFlags[6];
}

// Points into the package's own records. Reads assign into that object and do not replace it, so
// the pointer stays valid while the text may change with the next successful read.
const char* ShowPackage::GetHeadDefinitionName() const {
    return info_->headDefinitionName;
}

const char* ShowPackage::GetHeadAnimationName() const {
    return info_->headAnimationName;
}

const char* ShowPackage::GetFaceTextureName() const {
    return info_->faceTextureName;
}

const char* ShowPackage::GetFaceMaskName() const {
    return info_->faceMaskName;
}

// Comes from the head animation's info records, not from the path of the speech element.
const char* ShowPackage::GetSpeechName() const {
    return info_->speechName;
}
