// Writes the default program-folder content: run by the build as
//   pv_make_content <program folder> <work folder>
// The program folder gets what the system reads at run time and the sample
// shows a new user puts in the gallery; the work folder
// keeps the loose elements that went into the packs, for people to look at.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "DemoShow.h"
#include "ExpressionFile.h"
#include "ExpressionFiles.h"
#include "FaceModelWriter.h"
#include "HeadMesh.h"
#include "HeadPictures.h"
#include "OutputFile.h"
#include "SampleShows.h"
#include "SampleVideo.h"

namespace {

bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteHead(const std::string& stage, const std::string& work) {
    HeadMesh mesh = BuildHeadMesh();
    std::vector<uint8_t> binary = EncodeBinaryFaceModel(mesh);
    return WriteFileBytes(stage + "/Models/MaleHead.pvm", EncodeTextFaceModel(mesh)) &&
           WriteFileBytes(work + "/MaleHead.mesh", binary);
}

// The teeth live in the Teeth folder; face, mask and background go into the
// packs and are kept in the work folder.
bool WritePictures(const std::string& stage, const std::string& work) {
    return WriteJpeg(stage + "/Teeth/TopTeeth.jpg", PaintTeeth(true)) &&
           WriteJpeg(stage + "/Teeth/BottomTeeth.jpg", PaintTeeth(false)) &&
           WriteJpeg(work + "/Face.jpg", PaintFace()) &&
           WriteJpeg(work + "/FaceMask.jpg", PaintFaceMask()) &&
           WriteJpeg(work + "/Background.jpg", PaintBackground());
}

bool WriteExpressions(const std::string& stage) {
    for (int32_t e = 1; e < kExpressionCount; ++e) {
        std::string path = stage + "/Expressions/" + ExpressionFileName(e);
        if (!WriteFileBytes(path, EncodeExpressionFile(BuiltInExpressionRow(e)))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <work folder>\n", argv[0]);
        return 2;
    }
    const std::string stage = argv[1];
    const std::string work = argv[2];
    for (const std::string& folder : {stage, stage + "/Default", stage + "/Models",
                                      stage + "/Teeth", stage + "/Expressions", work}) {
        if (!MakeFolder(folder)) {
            std::fprintf(stderr, "cannot make folder %s\n", folder.c_str());
            return 1;
        }
    }
    if (!WriteHead(stage, work)) {
        std::fprintf(stderr, "cannot write the head model\n");
        return 1;
    }
    if (!WritePictures(stage, work)) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    if (!WriteExpressions(stage)) {
        std::fprintf(stderr, "cannot write the expression files\n");
        return 1;
    }
    DemoShow show;
    if (!BuildDemoShow(show)) {
        std::fprintf(stderr, "cannot synthesise the demo speech\n");
        return 1;
    }
    if (!WriteDefaultProject(stage, work, show)) {
        std::fprintf(stderr, "cannot write the default project\n");
        return 1;
    }
    if (!WriteSampleShows(stage, work)) {
        std::fprintf(stderr, "cannot write the sample shows\n");
        return 1;
    }
    if (!WriteSampleVideo(stage)) {
        std::fprintf(stderr, "cannot write the sample video\n");
        return 1;
    }
    return 0;
}
