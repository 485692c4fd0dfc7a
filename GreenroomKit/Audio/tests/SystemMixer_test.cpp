// The speaker volume over the real mixer. Without a sound card (as on the
// build machines) every operation answers 0 and changes nothing.
#include <gtest/gtest.h>

#include "AlsaMixerBackend.h"
#include "MixerVolume.h"

namespace {

TEST(SystemMixer, WithoutACardEveryOperationFails) {
    if (AlsaMixerBackend().DeviceCount() != 0) GTEST_SKIP() << "this machine has a sound card";
    MixerVolume mixer;
    uint32_t volume = 77;
    int32_t muted = 3;
    EXPECT_EQ(mixer.Open(), MMSYSERR_NODRIVER);
    EXPECT_EQ(mixer.SetSpeakerVolume(1000), 0);
    EXPECT_EQ(mixer.GetSpeakerVolume(&volume), 0);
    EXPECT_EQ(mixer.GetSpeakerMute(&muted), 0);
    EXPECT_EQ(mixer.SetSpeakerMute(1), 0);
    EXPECT_EQ(volume, 77u);
    EXPECT_EQ(muted, 3);
}

}  // namespace
