// The default head as the player draws it: the staged model with its pictures
// rendered in the software head renderer, in a set of poses. Each pose must
// change the frame where it should and nowhere else, the turned head must
// move its silhouette, and all frames go on a contact sheet to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ContentPaths.h"
#include "CpuPath.h"
#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "FapTables.h"
#include "HeadFrame.h"
#include "HeadQuads.h"
#include "HeadTestSupport.h"
#include "PngFile.h"
#include "SoftHeadRenderer.h"
#include "TextureImage.h"

namespace {

constexpr int32_t kSide = 256;
// The fitted parallel projection and the standard camera, which every creator
// of a renderer sets up: on a square output the view spans the standard size
// about (0, 20) in both directions.
constexpr double kView = SoftHeadRenderer::kStandardViewSize;
constexpr float kUnitsPerPixel = static_cast<float>(kView / kSide);
// Pixels a change may lie beyond its region: the rasterizer's rounding of
// triangle edges.
constexpr int32_t kMarginPixels = 2;

using Frame = std::vector<uint32_t>;  // bottom-up, bytes blue, green, red, alpha

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};

// Model x, y of a pixel centre; row counts from the bottom of the picture, as
// the frame's rows do.
Point2 PixelCentre(int32_t column, int32_t row) {
    return {static_cast<float>(-kView / 2 + (column + 0.5) * kUnitsPerPixel),
            static_cast<float>(20.0 - kView / 2 + (row + 0.5) * kUnitsPerPixel)};
}

// Index into a frame of the pixel that holds model point p.
size_t PixelIndex(Point2 p) {
    int32_t column = static_cast<int32_t>(std::floor((p.x + kView / 2) / kUnitsPerPixel));
    int32_t row = static_cast<int32_t>(std::floor((p.y - 20.0 + kView / 2) / kUnitsPerPixel));
    return static_cast<size_t>(std::clamp(row, 0, kSide - 1)) * kSide +
           static_cast<size_t>(std::clamp(column, 0, kSide - 1));
}

int32_t Red(uint32_t pixel) { return static_cast<int32_t>((pixel >> 16) & 0xFF); }
int32_t Brightest(uint32_t pixel) {
    return std::max({Red(pixel), static_cast<int32_t>((pixel >> 8) & 0xFF),
                     static_cast<int32_t>(pixel & 0xFF)});
}

struct Box {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;

    void Add(float x, float y) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    Box Grown(float d) const { return {left - d, right + d, bottom - d, top + d}; }
    bool Contains(Point2 p) const {
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }
};

// The staged model with its face picture and mask, teeth and background in
// the slots, drawn in the player's frame order by the device of a processor
// path into a frame of width x height (square unless asked otherwise).
class HeadScene {
public:
    explicit HeadScene(int32_t cpuPath = CPU_PATH_GENERIC, int32_t width = kSide,
                       int32_t height = kSide)
        : width_(width), height_(height) {
        model_.reset(LoadTextFaceModel((kStage + "/Models/MaleHead.pvm").c_str()));
        if (!model_ || model_->SaveVertices(1) != 1) {
            return;
        }
        TextureImage face((kWork + "/Face.jpg").c_str(), 0, 256, 256);
        TextureImage mask((kWork + "/FaceMask.jpg").c_str(), 1, 256, 256);
        face.MergeMask(mask);
        loaded_ = SetSlot(face, kTextureSlotFace) &&
                  SetSlot(TextureImage((kStage + "/Teeth/TopTeeth.jpg").c_str(), 0, 64, 16),
                          kTextureSlotTopTeeth) &&
                  SetSlot(TextureImage((kStage + "/Teeth/BottomTeeth.jpg").c_str(), 0, 64, 16),
                          kTextureSlotBottomTeeth) &&
                  SetSlot(TextureImage((kWork + "/Background.jpg").c_str(), 0, 256, 256),
                          kTextureSlotBackground);
        renderer_ = std::make_unique<SoftHeadRenderer>(model_.get(), cpuPath);
        renderer_->SetPerspective(0);
        renderer_->SetSquareOrtho(0);
        renderer_->ResetCamera();
        renderer_->SetViewport(width_, height_, nullptr);
    }

    bool Loaded() const { return loaded_; }
    FaceModel& Model() { return *model_; }

    // Deforms the neutral pose by the FAP values (FAPs 1 and 2 are selectors
    // and stay 0) and draws it.
    Frame Draw(const FapRow& faps) {
        ApplyRow(*model_, faps);
        DrawHeadFrame(*renderer_);
        Frame frame(static_cast<size_t>(width_) * height_);
        renderer_->ReadFrame(frame.data());
        return frame;
    }

    // Replaces the background picture with one colour.
    void SetPlainBackground(uint32_t texel) {
        std::vector<uint32_t> texels(256 * 256, texel);
        model_->SetTexture(texels.data(), 256, 256, kTextureSlotBackground);
    }

    // Position of feature point group.point (MPEG-4 numbering) in the
    // neutral pose.
    Point2 FeaturePoint(int32_t group, int32_t point) const {
        Vec3f v{};
        model_->GetSavedVertex(1, FeaturePointVertex(*model_, group, point), v);
        return {v.x, v.y};
    }

    // Extent of every vertex a triangle uses, in the neutral and the current pose.
    Box MeshBounds() const {
        Box box;
        for (int32_t t = 0; t < model_->GetTriangleCount(); ++t) {
            int32_t corners[3];
            model_->GetTriangle(t, corners[0], corners[1], corners[2]);
            for (int32_t n : corners) {
                Vec3f now{}, rest{};
                model_->GetVertex(n, now);
                model_->GetSavedVertex(1, n, rest);
                box.Add(now.x, now.y);
                box.Add(rest.x, rest.y);
            }
        }
        return box;
    }

private:
    bool SetSlot(const TextureImage& image, TextureSlot slot) {
        int32_t w = 0, h = 0, slotW = 0, slotH = 0;
        image.GetSize(w, h);
        model_->GetTextureSize(&slotW, &slotH, slot);
        return image.IsLoaded() && w == slotW && h == slotH &&
               model_->SetTexture(image.GetPixels(), w, h, slot) == 1;
    }

    int32_t width_;
    int32_t height_;
    std::unique_ptr<FaceModel> model_;
    std::unique_ptr<SoftHeadRenderer> renderer_;
    bool loaded_ = false;
};

// Where a pose may change the frame.
enum class Region {
    kLowerFace,  // the face below the nose line
    kEyes,       // around the eyes
    kFace,       // the face
    kAnywhere,   // the turned head moves everything
};

struct Pose {
    const char* name;
    FapRow faps;
    Region region;
    int32_t minChanged;  // pixels that must change inside the region
};

FapRow Row(std::initializer_list<std::pair<int32_t, int32_t>> fapValues) {
    FapRow row{};
    for (auto [fap, value] : fapValues) {
        row[fap - 1] = value;
    }
    return row;
}

constexpr float kTurnRadians = 0.3f;

// The first pose is the one the others are compared with.
std::vector<Pose> Poses() {
    std::vector<Pose> poses = {
        {"neutral", FapRow{}, Region::kFace, 0},
        {"jaw open", Row({{3, 800}}), Region::kLowerFace, 300},
        {"eyes closed", BuiltInClosedEyeRow(), Region::kEyes, 150},
        {"viseme A:", SchedulerViseme(10), Region::kFace, 500},
    };
    static const char* const kExpressions[] = {"Joy",  "Sadness", "Anger",
                                               "Fear", "Disgust", "Surprise"};
    for (int32_t e = 1; e <= 6; ++e) {
        poses.push_back({kExpressions[e - 1], BuiltInExpressionRow(e), Region::kFace, 500});
    }
    // FAP 49 in units of 1e-5 radians: the head turns about the vertical.
    poses.push_back({"turned", Row({{kFapHeadYaw, static_cast<int32_t>(kTurnRadians * 1e5f)}}),
                     Region::kAnywhere, 1000});
    return poses;
}

// The boxes a pose may change, from the feature points and the mesh in its
// neutral and its current pose, grown by the margin.
std::vector<Box> AllowedBoxes(Region region, const HeadScene& scene) {
    const float margin = kMarginPixels * kUnitsPerPixel;
    Box face = scene.MeshBounds();
    switch (region) {
        case Region::kLowerFace: {
            Box lower = face;
            lower.top = scene.FeaturePoint(9, 15).y;  // the bottom of the nose
            return {lower.Grown(margin)};
        }
        case Region::kEyes: {
            // Each eye's socket: across from the inner to the outer end of
            // its brow, down from the brow's middle to the nose tip.
            std::vector<Box> eyes;
            for (int32_t side = 0; side < 2; ++side) {
                Box eye;
                for (int32_t point : {1 + side, 3 + side, 5 + side}) {
                    Point2 p = scene.FeaturePoint(4, point);
                    eye.Add(p.x, p.y);
                }
                eye.Add(eye.left, scene.FeaturePoint(9, 3).y);
                eyes.push_back(eye.Grown(margin));
            }
            return eyes;
        }
        case Region::kFace:
            return {face.Grown(margin)};
        case Region::kAnywhere:
            break;
    }
    return {Box{-1e9f, 1e9f, -1e9f, 1e9f}};
}

class HeadFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scene_ = std::make_unique<HeadScene>();
        if (!scene_->Loaded()) {
            return;
        }
        poses_ = Poses();
        for (const Pose& pose : poses_) {
            frames_.push_back(scene_->Draw(pose.faps));
            allowed_.push_back(AllowedBoxes(pose.region, *scene_));
        }
    }
    static void TearDownTestSuite() {
        scene_.reset();
        poses_.clear();
        frames_.clear();
        allowed_.clear();
    }
    void SetUp() override { ASSERT_TRUE(scene_->Loaded()) << "staged model or pictures missing"; }

    static size_t IndexOf(const std::string& name) {
        for (size_t k = 0; k < poses_.size(); ++k) {
            if (name == poses_[k].name) {
                return k;
            }
        }
        ADD_FAILURE() << "no pose " << name;
        return 0;
    }

    static std::unique_ptr<HeadScene> scene_;
    static std::vector<Pose> poses_;
    static std::vector<Frame> frames_;
    static std::vector<std::vector<Box>> allowed_;
};

std::unique_ptr<HeadScene> HeadFrames::scene_;
std::vector<Pose> HeadFrames::poses_;
std::vector<Frame> HeadFrames::frames_;
std::vector<std::vector<Box>> HeadFrames::allowed_;

TEST_F(HeadFrames, EachPoseChangesTheFrameOnlyInItsRegion) {
    const Frame& neutral = frames_[0];
    for (size_t k = 1; k < poses_.size(); ++k) {
        const Frame& frame = frames_[k];
        const std::vector<Box>& boxes = allowed_[k];
        std::vector<int32_t> inside(boxes.size(), 0);
        int32_t outside = 0;
        Box stray;
        for (int32_t row = 0; row < kSide; ++row) {
            for (int32_t column = 0; column < kSide; ++column) {
                size_t i = static_cast<size_t>(row) * kSide + column;
                if (frame[i] == neutral[i]) {
                    continue;
                }
                Point2 p = PixelCentre(column, row);
                auto box = std::find_if(boxes.begin(), boxes.end(),
                                        [&](const Box& b) { return b.Contains(p); });
                if (box == boxes.end()) {
                    ++outside;
                    stray.Add(p.x, p.y);
                } else {
                    ++inside[box - boxes.begin()];
                }
            }
        }
        EXPECT_EQ(outside, 0) << poses_[k].name << " changes pixels from (" << stray.left << ", "
                              << stray.bottom << ") to (" << stray.right << ", " << stray.top
                              << ")";
        for (size_t b = 0; b < boxes.size(); ++b) {
            EXPECT_GE(inside[b], poses_[k].minChanged / static_cast<int32_t>(boxes.size()))
                << poses_[k].name << ", box " << b;
        }
    }
}

// The lids come down over the pupils.
TEST_F(HeadFrames, ClosedEyesCoverThePupils) {
    const Frame& open = frames_[IndexOf("neutral")];
    const Frame& closed = frames_[IndexOf("eyes closed")];
    for (int32_t pupil : {5, 6}) {
        size_t i = PixelIndex(scene_->FeaturePoint(3, pupil));
        EXPECT_LT(Brightest(open[i]), 70) << "pupil 3." << pupil;
        EXPECT_GT(Red(closed[i]), 120) << "lid over pupil 3." << pupil;
    }
}

// Between the lips' outer contours the open mouth shows its dark inside,
// not the face picture behind the mesh.
TEST_F(HeadFrames, OpenMouthShowsTheDarkCavity) {
    const Frame& open = frames_[IndexOf("viseme A:")];
    Point2 top = scene_->FeaturePoint(8, 1), bottom = scene_->FeaturePoint(8, 2);
    int32_t dark = 0;
    for (float y = bottom.y; y <= top.y; y += kUnitsPerPixel) {
        dark += Brightest(open[PixelIndex({top.x, y})]) < 40;
    }
    EXPECT_GE(dark, 3);
}

// Where the head covers the background: the pixels that stay the same when
// the background changes from black to white.
std::vector<bool> Silhouette(HeadScene& scene, const FapRow& faps) {
    scene.SetPlainBackground(0xFF000000);
    Frame black = scene.Draw(faps);
    scene.SetPlainBackground(0xFFFFFFFF);
    Frame white = scene.Draw(faps);
    std::vector<bool> head(black.size());
    for (size_t i = 0; i < black.size(); ++i) {
        head[i] = black[i] == white[i];
    }
    return head;
}

// Turning about the vertical moves the head's edges sideways, by no more than
// the turn can carry a point of the mesh or of the face picture's square.
TEST_F(HeadFrames, TurningMovesTheSilhouetteAtTheHeadsEdges) {
    HeadScene scene;
    ASSERT_TRUE(scene.Loaded());
    std::vector<bool> ahead = Silhouette(scene, FapRow{});
    std::vector<bool> turned = Silhouette(scene, poses_[IndexOf("turned")].faps);

    Vec3f pivot{};
    scene.Model().GetPivot(pivot);
    float reach = 0.0f;
    auto carry = [&](const Vec3f& v) {
        reach = std::max(reach, std::fabs(v.x - pivot.x) * (1.0f - std::cos(kTurnRadians)) +
                                    std::fabs(v.z - pivot.z) * std::sin(kTurnRadians));
    };
    for (int32_t n = 0; n < scene.Model().GetVertexCount(); ++n) {
        Vec3f v{};
        scene.Model().GetSavedVertex(1, n, v);
        carry(v);
    }
    for (const FaceTriangle& triangle : OverlayQuad) {
        for (const Vec3f* corner : triangle.vertex) {
            carry(*corner);
        }
    }
    const int32_t reachPixels = static_cast<int32_t>(std::ceil(reach / kUnitsPerPixel)) + kMarginPixels;

    int32_t moved[2] = {0, 0};  // left and right of the pivot
    for (int32_t row = 0; row < kSide; ++row) {
        const size_t first = static_cast<size_t>(row) * kSide;
        for (int32_t column = 0; column < kSide; ++column) {
            if (ahead[first + column] == turned[first + column]) {
                continue;
            }
            ++moved[PixelCentre(column, row).x < pivot.x ? 0 : 1];
            // The edge it came from lies on the same row within reach.
            bool nearEdge = false;
            for (int32_t c = std::max(0, column - reachPixels);
                 c < std::min(kSide - 1, column + reachPixels) && !nearEdge; ++c) {
                nearEdge = ahead[first + c] != ahead[first + c + 1];
            }
            ASSERT_TRUE(nearEdge) << "column " << column << " row " << row << ", reach "
                                  << reachPixels << " pixels";
        }
    }
    EXPECT_GE(moved[0], 100);
    EXPECT_GE(moved[1], 100);
}

// FNV-1a over the frame's bytes.
uint64_t FrameHash(const Frame& frame) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t pixel : frame) {
        for (int32_t shift = 0; shift < 32; shift += 8) {
            h = (h ^ ((pixel >> shift) & 0xFF)) * 0x100000001B3ull;
        }
    }
    return h;
}

struct PoseHashes {
    const char* pose;
    uint64_t square;  // 256 x 256
    uint64_t wide;    // 640 x 480
};

// Recorded from the renderer whose frames the eye checked on the contact
// sheet: any change of a pixel, in any processor path, fails here.
constexpr PoseHashes kPoseHashes[] = {
    {"neutral", 0xB3A728287FDCE68Eull, 0xB2ED3BB1C9E869E1ull},
    {"jaw open", 0x644C7CB420E73AEBull, 0x31140B62BBB0C28Cull},
    {"eyes closed", 0x602B2D68CB9E42FDull, 0xC6B65695A23C69E7ull},
    {"viseme A:", 0xC2424CED90782AD8ull, 0xA19A1CA7F87E7227ull},
    {"Joy", 0x98752D5796EEC049ull, 0xBBBF056C3DB3483Cull},
    {"Sadness", 0x41F625EA9006C53Cull, 0x77C93AC94FAFB881ull},
    {"Anger", 0x78C0E49012FD8305ull, 0x28946BF8AAD3EEB0ull},
    {"Fear", 0x5D769FE1D69B8BB6ull, 0x30E8C41FF2154AFFull},
    {"Disgust", 0xE90F9B5C6BD99990ull, 0x8B41417E01FE0C06ull},
    {"Surprise", 0xFAFF0B4C766F8873ull, 0x9E13423A2CCAD992ull},
    {"turned", 0xE4DB38B1287EB36Aull, 0xA59B2A1EAA5329A9ull},
};

TEST_F(HeadFrames, EveryPoseKeepsItsExactPixelsInEveryPathAndSize) {
    ASSERT_EQ(std::size(kPoseHashes), poses_.size());
    for (int32_t path : {CPU_PATH_GENERIC, CPU_PATH_P3, CPU_PATH_P4}) {
        for (bool wide : {false, true}) {
            HeadScene scene(path, wide ? 640 : kSide, wide ? 480 : kSide);
            ASSERT_TRUE(scene.Loaded());
            for (size_t k = 0; k < poses_.size(); ++k) {
                const PoseHashes& expected = kPoseHashes[k];
                ASSERT_STREQ(expected.pose, poses_[k].name);
                const uint64_t hash = FrameHash(scene.Draw(poses_[k].faps));
                EXPECT_EQ(hash, wide ? expected.wide : expected.square)
                    << poses_[k].name << (wide ? " at 640 x 480" : " at 256 x 256") << ", path "
                    << path << ": 0x" << std::hex << std::uppercase << hash;
            }
        }
    }
}

// Every pose's frame, tiled left to right and top to bottom in pose order
// on a grey ground, as a PNG in the tools build folder's content folder.
TEST_F(HeadFrames, ContactSheetShowsEveryPose) {
    constexpr int32_t kColumns = 6;
    constexpr int32_t kGap = 4;
    const int32_t count = static_cast<int32_t>(frames_.size());
    const int32_t rows = (count + kColumns - 1) / kColumns;
    const int32_t width = kColumns * (kSide + kGap) + kGap;
    const int32_t height = rows * (kSide + kGap) + kGap;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0x40);
    for (int32_t k = 0; k < count; ++k) {
        int32_t left = kGap + (k % kColumns) * (kSide + kGap);
        int32_t top = kGap + (k / kColumns) * (kSide + kGap);
        for (int32_t y = 0; y < kSide; ++y) {
            const uint32_t* source = &frames_[k][static_cast<size_t>(kSide - 1 - y) * kSide];
            uint8_t* out = &rgb[(static_cast<size_t>(top + y) * width + left) * 3];
            for (int32_t x = 0; x < kSide; ++x, out += 3) {
                out[0] = static_cast<uint8_t>(source[x] >> 16);  // red
                out[1] = static_cast<uint8_t>(source[x] >> 8);
                out[2] = static_cast<uint8_t>(source[x]);
            }
        }
    }
    const std::string path = kWork + "/ContactSheet.png";
    ASSERT_TRUE(pngfile::WritePng(path, width, height, rgb)) << path;
}

}  // namespace
