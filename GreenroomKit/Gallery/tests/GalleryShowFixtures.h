// Small show files for the gallery's tests, written by ShowPackage: packs
// with nothing but their info block, and projects naming two such packs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ShowPackage.h"

inline FileInfoBlock MakeInfo(const char* title, const char* category = "", int32_t categoryId = 0,
                              const char* author = "") {
    FileInfoBlock block{};
    block.categoryId = categoryId;
    std::strncpy(block.title, title, sizeof block.title - 1);
    std::strncpy(block.category, category, sizeof block.category - 1);
    std::strncpy(block.author, author, sizeof block.author - 1);
    return block;
}

// headDefinition: 1 head definition pack, 0 head animation pack.
inline void WriteInfoPack(const std::string& path, int32_t headDefinition, const FileInfoBlock& info) {
    ShowPackage package;
    if (headDefinition) {
        package.SetHeadDefinitionFileInfo(&info);
    } else {
        package.SetHeadAnimationFileInfo(&info);
    }
    ASSERT_EQ(package.WritePackAs(path.c_str(), headDefinition), 1) << path;
}

inline void WriteInfoProject(const std::string& path, const FileInfoBlock& own,
                             const FileInfoBlock& hdp, const FileInfoBlock& hap) {
    ShowPackage package;
    package.SetProjectFileInfo(&own);
    package.SetHeadDefinitionFileInfo(&hdp);
    package.SetHeadAnimationFileInfo(&hap);
    ASSERT_EQ(package.WriteProjectAs(path.c_str()), 1) << path;
}
