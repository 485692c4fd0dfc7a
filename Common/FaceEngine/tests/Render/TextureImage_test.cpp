/*
 * Checks how a JPEG becomes four-byte texels and how MergeMask joins a colour image with a mask,
 * whichever of the two it is called on. The tests build images from a fixture's path or bytes plus
 * a mode, copy eight bytes out through Texels and compare them. Values known from the picture get
 * a tolerance of 2 because JPEG is lossy, while two results of the same decode must be equal.
 * MergeMask changes the image it is called on, so successive merges build on each other.
 */
#include "TextureImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name) {
    return std::string(PV_TEST_DATA_DIR "/data/jpeg/") + name;
}

// The mode decides where alpha comes from: a colour image is opaque, a mask carries the picture's
// grey there.
constexpr int32_t kColour = 0;
constexpr int32_t kMask = 1;

// Blue, green, red, alpha of the two texels of a 2 x 1 image.
using TwoTexels = std::vector<int>;

TwoTexels Texels(const TextureImage& image) {
    const uint8_t* p = image.GetPixels();
    // Copies the bytes, so a result taken before a merge still holds the old texels afterwards. An
    // image without pixels gives an empty vector.
    return p ? TwoTexels(p, p + 8) : TwoTexels();
}

void ExpectNear(const TwoTexels& actual, const TwoTexels& expected) {
    // A mismatch leaves this helper before the loop can index past the shorter vector; the calling
    // test still goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 2) << "byte " << i;
    }
}

const TwoTexels kRedBlue = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF};

TEST(TextureImage, ColourPictureHasOpaqueBlueGreenRedTexels) {
    TextureImage image(Fixture("red_blue_2x1.jpg").c_str(), kColour);
    ASSERT_TRUE(image.IsLoaded());
    int32_t width = 0;
    int32_t height = 0;
    image.GetSize(width, height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    TwoTexels texels = Texels(image);
    ExpectNear(texels, kRedBlue);
    // Alpha is not decoded from the picture, so it must be exactly 255; the tolerance above would
    // let 253 pass.
    EXPECT_EQ(texels[3], 255);
    EXPECT_EQ(texels[7], 255);
}

TEST(TextureImage, MaskKeepsItsGreyInTheAlphaByte) {
    TextureImage mask(Fixture("mask_2x1.jpg").c_str(), kMask);
    ASSERT_TRUE(mask.IsLoaded());
    TwoTexels texels = Texels(mask);
    EXPECT_NEAR(texels[3], 64, 2);
    EXPECT_NEAR(texels[7], 192, 2);
}

TEST(TextureImage, MemoryPictureEqualsTheFilePicture) {
    std::ifstream in(Fixture("red_blue_2x1.jpg"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    for (int32_t mode : {kColour, kMask}) {
        TextureImage fromFile(Fixture("red_blue_2x1.jpg").c_str(), mode);
        TextureImage fromMemory(bytes.data(), bytes.size(), mode);
        // Only this side needs the check: had the file failed to load, its empty vector would
        // differ from these eight values.
        ASSERT_TRUE(fromMemory.IsLoaded());
        EXPECT_EQ(Texels(fromMemory), Texels(fromFile)) << mode;
    }
}

TEST(TextureImage, FailedPictureIsEmpty) {
    // The first file exists but its coding is refused, the second cannot be opened; both must end
    // in the same empty state.
    for (const char* name : {"progressive_2x2.jpg", "no_such_file.jpg"}) {
        TextureImage image(Fixture(name).c_str(), kColour);
        EXPECT_FALSE(image.IsLoaded()) << name;
        EXPECT_EQ(image.GetPixels(), nullptr) << name;
        int32_t width = -1;
        int32_t height = -1;
        image.GetSize(width, height);
        EXPECT_EQ(width, 0) << name;
        EXPECT_EQ(height, 0) << name;
    }
}

TEST(TextureImage, MaskTakesTheColoursAndBecomesAColourImage) {
    TextureImage image(Fixture("mask_2x1.jpg").c_str(), kMask);
    TextureImage colour(Fixture("red_blue_2x1.jpg").c_str(), kColour);
    // The mask is the receiver: it keeps its own alpha of 64 and 192 and takes blue, green and red
    // from the other image.
    image.MergeMask(colour);
    TwoTexels merged = Texels(image);
    ExpectNear(merged, {0x00, 0x00, 0xFF, 64, 0xFF, 0x00, 0x00, 192});

    // Now a colour image: another colour picture is not merged into it.
    TextureImage grey(Fixture("mask_2x1.jpg").c_str(), kColour);
    // Were the image still a mask, this merge would replace its red and blue with the grey
    // picture's colours.
    image.MergeMask(grey);
    EXPECT_EQ(Texels(image), merged);
}

TEST(TextureImage, ColourTakesTheMasksAlpha) {
    TextureImage image(Fixture("red_blue_2x1.jpg").c_str(), kColour);
    TextureImage mask(Fixture("mask_2x1.jpg").c_str(), kMask);
    // The opposite direction gives the same texels: the colours stay and alpha goes from 255 to 64
    // and 192.
    image.MergeMask(mask);
    ExpectNear(Texels(image), {0x00, 0x00, 0xFF, 64, 0xFF, 0x00, 0x00, 192});
}

TEST(TextureImage, MismatchedMergesChangeNothing) {
    struct Case {
        const char* what;
        const char* thisFile;
        int32_t thisMode;
        const char* otherFile;
        int32_t otherMode;
    };
    // Each pair breaks one condition of a merge: equal sizes, one colour image with one mask, or
    // both loaded.
    const Case kCases[] = {
        {"mask of another size", "red_blue_2x1.jpg", kColour, "colour_2x2.jpg", kMask},
        {"colour of another size", "mask_2x1.jpg", kMask, "colour_2x2.jpg", kColour},
        {"two colour images", "red_blue_2x1.jpg", kColour, "mask_2x1.jpg", kColour},
        {"two masks", "mask_2x1.jpg", kMask, "red_blue_2x1.jpg", kMask},
        {"unloaded mask", "red_blue_2x1.jpg", kColour, "no_such_file.jpg", kMask},
    };
    for (const Case& c : kCases) {
        TextureImage image(Fixture(c.thisFile).c_str(), c.thisMode);
        TextureImage other(Fixture(c.otherFile).c_str(), c.otherMode);
        // Each receiver is a loaded 2 x 1 picture, so these eight bytes are the whole image and
        // any change would show.
        TwoTexels before = Texels(image);
        image.MergeMask(other);
        EXPECT_EQ(Texels(image), before) << c.what;
    }
    // An unloaded image stays unloaded.
    TextureImage empty(Fixture("no_such_file.jpg").c_str(), kMask);
    TextureImage colour(Fixture("red_blue_2x1.jpg").c_str(), kColour);
    // Mask and colour would be a valid pair, but the receiver has no pixels and must not take over
    // those of the other image.
    empty.MergeMask(colour);
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_EQ(empty.GetPixels(), nullptr);
}

}  // namespace
