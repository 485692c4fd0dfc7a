// The open form of a project, head definition pack or head animation pack.
//
// Reading extracts every element chunk into a temporary file of its own, which
// the package owns and deletes when the element is closed, replaced, reset or
// the package is destroyed. Info records are kept in memory. Writing builds a
// file from the element files and info records; the user's file is replaced
// only once the new content is complete.
//
// A failed read leaves the package exactly as it was. Results are 1 for
// success and 0 for failure. No locks inside: one thread at a time.
//
// Writing a file back to the path it was read from (WriteProject, WritePack)
// replaces it only while it is still the file that was read: one another
// program changed meanwhile is left as it is, reported with
// IDS_FILE_CHANGED_ON_DISK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileIdentity.h"
#include "MessageSink.h"
#include "ProgramFolder.h"
#include "ShowFileFormat.h"

class ShowElements;
struct ShowFileBreach;
struct TempFolderRoom;
struct ShowInfoRecords;
class PackFile;
class SafeFileWriter;

// Flags of ShowPackage::ReadProject.
inline constexpr int32_t READ_PROJECT_INFO = 1;
inline constexpr int32_t READ_PROJECT_HEAD_DEFINITION = 2;
inline constexpr int32_t READ_PROJECT_HEAD_ANIMATION = 4;
inline constexpr int32_t READ_PROJECT_ALL = 7;  // also resets the package first

class ShowPackage {
public:
    // Failures are reported to `sink`; without one they are only returned.
    explicit ShowPackage(MessageSink* sink = nullptr);
    virtual ~ShowPackage();

    ShowPackage(const ShowPackage&) = delete;
    ShowPackage& operator=(const ShowPackage&) = delete;

    void SetMessageSink(MessageSink* sink);

    // Empties the three paths and closes every element. Info records stay.
    void Reset();
    void ResetHeadDefinition();  // the five head definition slots
    void ResetHeadAnimation();   // the six head animation slots and both lists

    // Reads a project file; flags are READ_PROJECT_* bits.
    int32_t ReadProject(const char* path, int32_t flags);
    // Writes the project file at the project path.
    int32_t WriteProject();
    int32_t WriteProjectAs(const char* path);

    // headDefinition: 1 head definition pack, 0 head animation pack.
    int32_t ReadPack(const char* path, int32_t headDefinition);
    // Writes the pack at the package's head definition or head animation path.
    int32_t WritePack(int32_t headDefinition);
    int32_t WritePackAs(const char* path, int32_t headDefinition);

    // Copy at most size - 1 characters, always terminated.
    void GetProjectPath(char* buffer, size_t size) const;
    void GetHeadDefinitionPath(char* buffer, size_t size) const;
    void GetHeadAnimationPath(char* buffer, size_t size) const;

    // The file of an element. For ELEM_BACKGROUND and ELEM_AUDIO_CLIP the
    // entry `index`, empty when there is no such entry; for a slot that names
    // nothing only buffer[size - 1] is set to NUL.
    void GetElementPath(char* buffer, size_t size, int32_t slot, int32_t index) const;

    // The file of the first entry whose display name equals `name`, ignoring
    // case. Not found: 0, and FindBackgroundPath empties the buffer while
    // FindAudioClipPath leaves it unwritten.
    int32_t FindBackgroundPath(char* buffer, size_t size, const char* name) const;
    int32_t FindAudioClipPath(char* buffer, size_t size, const char* name) const;

    // Display name of entry n (0-99, present or not yet); cut to 255 characters.
    int32_t SetBackgroundName(const char* name, int32_t n);
    int32_t SetAudioClipName(const char* name, int32_t n);

    // Copy a FileInfoBlock out (0 when `block` is null) or in.
    int32_t GetProjectFileInfo(FileInfoBlock* block) const;
    int32_t GetHeadDefinitionFileInfo(FileInfoBlock* block) const;
    int32_t GetHeadAnimationFileInfo(FileInfoBlock* block) const;
    int32_t SetProjectFileInfo(const FileInfoBlock* block);
    int32_t SetHeadDefinitionFileInfo(const FileInfoBlock* block);
    int32_t SetHeadAnimationFileInfo(const FileInfoBlock* block);

    // The seven flags of the head animation info, in order.
    int32_t GetAnimationFlag0() const;
    int32_t GetAnimationFlag1() const;
    int32_t GetAnimationFlag2() const;
    int32_t GetAnimationFlag3() const;
    int32_t GetAnimationFlag4() const;
    int32_t GetAnimationFlag5() const;
    int32_t GetAnimationFlag6() const;

    // Names of the info records, NUL-terminated, owned by the package.
    const char* GetHeadDefinitionName() const;  // the packs a project holds
    const char* GetHeadAnimationName() const;
    const char* GetFaceTextureName() const;
    const char* GetFaceMaskName() const;
    const char* GetSpeechName() const;

    // Registers an element file in a single-file slot: the previous element is
    // closed, the file opened for reading and held open (the speech wave is
    // only checked, so other readers may copy it). With `owned` the package
    // deletes the file when the element is closed; readers register what they
    // extract this way, tools that build packs from their own files pass false.
    int32_t SetElementPath(const char* path, int32_t slot, bool owned = true);
    // Appends a background or audio clip; 0 when the list holds 100. An entry
    // without a display name is named by its file name without extension.
    int32_t AddBackground(const char* path, bool owned = true);
    int32_t AddAudioClip(const char* path, bool owned = true);

    // The info records block from or to a file of its own (kind: InfoKind).
    // Writing creates or truncates the file.
    int32_t ReadInfoFile(const char* path);
    int32_t WriteInfoFile(const char* path, int32_t kind) const;

private:
    // Reads the magic and version a file starts with. false, reported, when
    // the magic is not `magic` (message badMagicId) or the version is newer
    // than this program writes.
    bool ReadFileStart(PackFile& file, const char* path, const char* magic, size_t magicSize,
                       int32_t badMagicId) const;
    // Copies the next `length` bytes of `file` (named `path`) into the
    // temporary file `target`. false, reported against the side that
    // failed, otherwise.
    bool ExtractChunk(PackFile& file, const char* path, uint64_t length, const char* target,
                      uint8_t* copyBuffer) const;
    // `identity`, when given, receives the file's as it was read.
    int32_t ReadPackInto(const char* path, int32_t headDefinition, ShowElements& elements,
                         ShowInfoRecords& info, uint8_t* copyBuffer,
                         FileIdentity* identity = nullptr) const;
    int32_t ReadInfoFileInto(const char* path, ShowInfoRecords& info) const;
    // Starts replacing the file `target`, read as `identity` (unknown: not
    // read): takes a copy buffer and opens the temporary file beside the
    // target for `out`. false, reported where a file is concerned, when the
    // target is unnamed or either cannot be had.
    bool BeginReplace(const char* target, const FileIdentity& identity, SafeFileWriter& writer,
                      PackFile& out, std::unique_ptr<uint8_t[]>& copyBuffer) const;
    // Puts the finished temporary file in the target's place, and `identity`
    // becomes the new file's; 0, reported, when it cannot or the target is no
    // longer the file that was read.
    int32_t CommitReplace(SafeFileWriter& writer, const char* target, FileIdentity& identity) const;
    int32_t WritePackBody(PackFile& out, int32_t headDefinition, uint8_t* copyBuffer,
                          const char* outPath) const;
    int32_t WriteElementChunk(PackFile& out, uint32_t tag, const char* path, int heldFd,
                              uint8_t* copyBuffer, const char* outPath) const;
    void ReportFileError(FileErrorCause cause, const char* path) const;
    void ReportMessage(int32_t stringId, const char* arg0 = nullptr,
                       const char* arg1 = nullptr) const;
    void ReportMessage(int32_t stringId, const std::vector<std::string>& args) const;
    // A file refused before its read for a cap it breaks.
    void ReportBreach(const char* path, const ShowFileBreach& breach) const;
    // Whether files taking `needed` bytes fit in the temporary folder's
    // `room`; when they would not, the file at `path` is refused before its
    // read, reported.
    bool HasTempRoom(const char* path, uint64_t needed, const TempFolderRoom& room) const;

    MessageSink* sink_;
    char projectPath_[kMaxPath];
    char headDefinitionPath_[kMaxPath];
    char headAnimationPath_[kMaxPath];
    // The files at the three paths as they were read or last written.
    FileIdentity projectIdentity_;
    FileIdentity headDefinitionIdentity_;
    FileIdentity headAnimationIdentity_;
    std::unique_ptr<ShowElements> elements_;
    std::unique_ptr<ShowInfoRecords> info_;
};
