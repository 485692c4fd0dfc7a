// The info records an authoring program fills in besides a file's info
// block: the names of a head's pictures, of a show's speech and of the packs
// a project joins, and the flags of the parts a show has.
#pragma once

#include <string>

class ShowPackage;

struct ShowPartNames {
    std::string faceTexture;         // head definition: the face picture's file name
    std::string faceMask;            // and the face mask's
    std::string speech;              // head animation: the speech wave's file name
    std::string headDefinitionPack;  // project: the file names of its two packs
    std::string headAnimationPack;
};

// Puts the names into the package's info records, and the seven flags of
// the head animation info as the package's elements have them: visemes,
// expressions, head motions, actions, backgrounds, sound clips, captions
// (no element carries captions). The package's info blocks are kept. The
// records pass through files `work`/<stem>.<kind>.info, which stay there.
bool SetShowPartNames(ShowPackage& package, const ShowPartNames& names, const std::string& work,
                      const std::string& stem);
