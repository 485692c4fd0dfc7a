// The default head's pictures agree with its mesh: the mask is opaque under
// every surface triangle, and the painted features lie under the feature
// points that move them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ContentPaths.h"
#include "FaceModelFiles.h"
#include "HeadMesh.h"
#include "HeadShape.h"
#include "HeadTestSupport.h"
#include "TextureImage.h"

namespace {

struct Texel {
    int b, g, r, a;
};

Texel Sample(const TextureImage& image, float u, float v) {
    int32_t w = 0, h = 0;
    image.GetSize(w, h);
    int x = std::clamp(static_cast<int>(u * w), 0, w - 1);
    int y = std::clamp(static_cast<int>(v * h), 0, h - 1);
    const uint8_t* p = image.GetPixels() + (static_cast<size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The swatch (its left edge) that all three corners of triangle t sample:
// the mouth cavity's or the tongue's; -1 when they sample no one swatch.
int SwatchOf(const FaceModel& model, int32_t t) {
    for (int left : {headshape::kCavitySwatchPx, headshape::kTongueSwatchPx}) {
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            float u, v;
            model.GetTexCoord(t, k, u, v);
            inside = inside && headshape::InSwatchUv(u, v, left);
        }
        if (inside) {
            return left;
        }
    }
    return -1;
}

class HeadPictures : public ::testing::Test {
protected:
    void SetUp() override {
        model_.reset(LoadTextFaceModel((kStage + "/Models/MaleHead.pvm").c_str()));
        ASSERT_NE(model_, nullptr);
        ASSERT_EQ(face_.IsLoaded(), 1);
        ASSERT_EQ(mask_.IsLoaded(), 1);
    }

    // Where the face picture lies under feature point group.point.
    Texel FaceAt(int32_t group, int32_t point) const {
        Vec3f v{};
        model_->GetVertex(FeaturePointVertex(*model_, group, point), v);
        return Sample(face_, (v.x + 20.0f) / 40.0f, (40.0f - v.y) / 40.0f);
    }

    std::unique_ptr<FaceModel> model_;
    TextureImage face_{(kWork + "/Face.jpg").c_str(), 0, 256, 256};
    TextureImage mask_{(kWork + "/FaceMask.jpg").c_str(), 1, 256, 256};
};

TEST_F(HeadPictures, MaskIsOpaqueUnderTheFaceAndClearAroundIt) {
    for (int32_t t = 0; t < model_->GetTriangleCount(); ++t) {
        TextureSlot slot = -1;
        model_->GetTriangleTexture(t, slot);
        if (slot != kTextureSlotFace || SwatchOf(*model_, t) >= 0) {
            continue;  // teeth strips and the one-colour mouth pocket
        }
        for (int k = 0; k < 3; ++k) {
            float u, v;
            model_->GetTexCoord(t, k, u, v);
            EXPECT_GE(Sample(mask_, u, v).a, 200) << "triangle " << t << " corner " << k << " at " << u << ", " << v;
        }
    }
    for (float u : {0.02f, 0.98f}) {
        for (float v : {0.02f, 0.5f, 0.98f}) {
            EXPECT_LE(Sample(mask_, u, v).a, 30) << u << ", " << v;
        }
    }
}

TEST_F(HeadPictures, FeaturesLieUnderTheirPoints) {
    for (int32_t pupil : {5, 6}) {
        Texel p = FaceAt(3, pupil);
        EXPECT_LT(std::max({p.r, p.g, p.b}), 70) << "pupil 3." << pupil;
    }
    for (int32_t lip : {1, 2, 5, 8}) {
        Texel p = FaceAt(8, lip);
        EXPECT_LT(p.g, 0.7 * p.r) << "lip 8." << lip;  // skin keeps g above 0.75 r
    }
    for (int32_t cheek : {1, 2, 3, 4}) {
        Texel p = FaceAt(5, cheek);
        EXPECT_TRUE(p.r > 110 && p.r > p.g && p.g > p.b) << "cheek 5." << cheek;
    }
    for (int32_t brow : {3, 4}) {
        Texel p = FaceAt(4, brow);
        EXPECT_LT(p.r, 130) << "brow 4." << brow;
    }
}

// The skin painted past the outline, which the face picture's square shows
// beside the mesh, is lit like the outline: no bright rim around the face.
TEST_F(HeadPictures, SkinPastTheOutlineIsNoBrighterThanTheOutline) {
    using namespace headshape;
    auto brightness = [](const Texel& t) { return (t.r + t.g + t.b) / 3; };
    for (float y : {12.0f, 16.0f, 20.0f, 24.0f, 28.0f}) {
        float outline = kHalfWidth * WidthFactor(y);
        for (float side : {-1.0f, 1.0f}) {
            Texel in = Sample(face_, TexU(side * (outline - 0.1f)), TexV(y));
            Texel past = Sample(face_, TexU(side * (outline + 0.25f)), TexV(y));
            EXPECT_LE(brightness(past), brightness(in) + 20) << "x " << side * outline << ", y " << y;
        }
    }
}

TEST_F(HeadPictures, MouthPocketIsDarkAndTheTongueRed) {
    int dark = 0, red = 0;
    for (int32_t t = 0; t < model_->GetTriangleCount(); ++t) {
        TextureSlot slot = -1;
        model_->GetTriangleTexture(t, slot);
        int swatch = SwatchOf(*model_, t);
        if (slot != kTextureSlotFace || swatch < 0) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            float u, v;
            model_->GetTexCoord(t, k, u, v);
            Texel p = Sample(face_, u, v);
            if (swatch == headshape::kCavitySwatchPx) {
                EXPECT_LT(std::max({p.r, p.g, p.b}), 30) << "pocket triangle " << t << " corner " << k;
            } else {
                EXPECT_TRUE(p.r > 140 && p.r > p.g + 60) << "tongue triangle " << t << " corner " << k;
            }
        }
        ++(swatch == headshape::kCavitySwatchPx ? dark : red);
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(red, 2);
}

// The gum runs along the edge away from the bite: the top of the top teeth,
// the bottom of the bottom teeth.
TEST(TeethPictures, GumAlongTheOuterEdge) {
    for (bool top : {true, false}) {
        std::string path = kStage + (top ? "/Teeth/TopTeeth.jpg" : "/Teeth/BottomTeeth.jpg");
        TextureImage teeth(path.c_str(), 0, 64, 16);
        ASSERT_EQ(teeth.IsLoaded(), 1) << path;
        Texel gum = Sample(teeth, 0.5f, top ? 0.05f : 0.95f);
        Texel bite = Sample(teeth, 0.5f, top ? 0.85f : 0.15f);
        EXPECT_GT(gum.r, gum.g + 50) << path;
        EXPECT_GT(bite.g, 160) << path;
        EXPECT_LT(bite.r - bite.b, 40) << path;
    }
}

}  // namespace
