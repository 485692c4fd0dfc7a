// All genones of the model, indexed by genone id, read from the genone file
// in any of its header forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Genone.h"

class ModelFile;

inline constexpr char kGenoneMgrTag[] = "GenoneMgr";
// Line buffer of text genone files.
inline constexpr int kGenoneLineMax = 2048;

class GenoneMgr : public TaggedObject<kGenoneMgrTag> {
public:
    // Reads the file; on any failure (reported) the manager holds no genone.
    explicit GenoneMgr(const char* path);
    ~GenoneMgr();
    GenoneMgr(const GenoneMgr&) = delete;
    GenoneMgr& operator=(const GenoneMgr&) = delete;

    int Count() const { return count_; }
    Genone* GetGenone(int id) const { return id >= 0 && id < count_ ? genones_[id] : nullptr; }
    bool IsWig() const { return wig_ != 0; }
    int32_t Flags() const { return flags_; }
    void ResetCache();

private:
    bool LoadText(ModelFile& file);
    bool LoadBinary(ModelFile& file);
    bool ReadTextValues(ModelFile& file, const char* tag, const char* item, const char* noun,
                        int n, float* out);
    // The table for a count that was read and fits the bytes left; false
    // after a report.
    bool MakeTable(bool read, int count, size_t remaining, const char* tag);
    // Genone g made and kept (freed with the rest); NULL when it is refused.
    Genone* AddGenone(int g, int id, int dim, int dimStart, int numGauss);
    void Clear();

    int32_t count_ = 0;
    Genone** genones_ = nullptr;
    int32_t wig_ = 0;
    int32_t flags_ = 0;
};
