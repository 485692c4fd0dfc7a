/*
 * Runs MixerVolume against a fake backend whose devices are plain data. SpeakerDevice builds the
 * usual device, and the tests take a destination, a source or a control away from it to reach the
 * failure paths. Control then looks up a stored value by device, destination, source and control
 * type, with -1 as the source for the destination's own line, and openNow tells how many devices
 * are still open.
 */
#include "MixerVolume.h"

#include <gtest/gtest.h>

#include "FakeMixerBackend.h"

namespace {

FakeMixerLineSpec Line(uint32_t type, std::map<uint32_t, uint32_t> controls) {
    return FakeMixerLineSpec{type, std::move(controls)};
}

// A device with speakers (volume, mute) fed by a wave output (volume), and a
// recording destination beside them.
FakeMixerDeviceSpec SpeakerDevice(uint32_t speakers, uint32_t wave) {
    FakeMixerDeviceSpec device;
    FakeMixerDestinationSpec out;
    out.line = Line(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                    {{MIXERCONTROL_CONTROLTYPE_VOLUME, speakers}, {MIXERCONTROL_CONTROLTYPE_MUTE, 0}});
    // The wave output comes second on purpose: FindLine has to step over source 0, whose volume of
    // 7 must never change, to reach source 1.
    out.sources = {Line(0x1003, {{MIXERCONTROL_CONTROLTYPE_VOLUME, 7}}),
                   Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, {{MIXERCONTROL_CONTROLTYPE_VOLUME, wave}})};
    FakeMixerDestinationSpec rec;
    rec.line = Line(7, {});
    device.destinations = {out, rec};
    return device;
}

TEST(MixerVolume, OneDestinationOnlyFailsEverything) {
    FakeMixerBackend fake;
    FakeMixerDeviceSpec device = SpeakerDevice(100, 200);
    // Drops the recording destination. The speakers are still there, but one destination is below
    // the two that Open asks for.
    device.destinations.pop_back();
    fake.devices = {device};
    MixerVolume mixer(&fake);
    EXPECT_EQ(mixer.Open(), MMSYSERR_NODRIVER);
    uint32_t volume = 99;
    int32_t muted = 5;
    EXPECT_EQ(mixer.SetSpeakerVolume(1000), 0);
    EXPECT_EQ(mixer.GetSpeakerVolume(&volume), 0);
    EXPECT_EQ(mixer.GetSpeakerMute(&muted), 0);
    EXPECT_EQ(mixer.SetSpeakerMute(1), 0);
    // The starting values 99 and 5 are still in place, so a failed get does not write to its
    // output.
    EXPECT_EQ(volume, 99u);
    EXPECT_EQ(muted, 5);
    EXPECT_EQ(*fake.Control(0, 0, -1, MIXERCONTROL_CONTROLTYPE_VOLUME), 100u);
    EXPECT_EQ(fake.openNow, 0);
}

TEST(MixerVolume, OpenPicksFirstDeviceWithTwoDestinationsAndReportsOpenErrors) {
    FakeMixerBackend none;
    EXPECT_EQ(MixerVolume(&none).Open(), MMSYSERR_NODRIVER);

    FakeMixerBackend fake;
    FakeMixerDeviceSpec small = SpeakerDevice(1, 1);
    small.destinations.pop_back();
    fake.devices = {small, SpeakerDevice(30000, 50000)};
    MixerVolume mixer(&fake);
    EXPECT_EQ(mixer.Open(), MMSYSERR_NOERROR);
    EXPECT_EQ(fake.openNow, 1);  // the first device was closed again
    mixer.Close();
    EXPECT_EQ(fake.openNow, 0);

    // Device 1 would still fit, but the error of device 0 ends the search before it is tried.
    fake.devices[0].openError = MMSYSERR_BADDEVICEID;
    EXPECT_EQ(mixer.Open(), MMSYSERR_BADDEVICEID);
}

TEST(MixerVolume, VolumeIsTheLargerOfSpeakersAndWave) {
    FakeMixerBackend fake;
    fake.devices = {SpeakerDevice(30000, 50000)};
    MixerVolume mixer(&fake);
    uint32_t volume = 0;
    ASSERT_EQ(mixer.GetSpeakerVolume(&volume), 1);
    // The speakers hold 30000 and the wave output 50000, so the larger one is the wave output's.
    EXPECT_EQ(volume, 50000u);
    EXPECT_EQ(fake.openNow, 0);  // nothing held between operations

    ASSERT_EQ(mixer.SetSpeakerVolume(12345), 1);
    EXPECT_EQ(*fake.Control(0, 0, -1, MIXERCONTROL_CONTROLTYPE_VOLUME), 12345u);
    EXPECT_EQ(*fake.Control(0, 0, 1, MIXERCONTROL_CONTROLTYPE_VOLUME), 12345u);
    EXPECT_EQ(*fake.Control(0, 0, 0, MIXERCONTROL_CONTROLTYPE_VOLUME), 7u);  // other source untouched
    EXPECT_EQ(fake.openNow, 0);
}

TEST(MixerVolume, SourceIsNotSetWithoutASpeakersVolume) {
    FakeMixerBackend fake;
    fake.devices = {SpeakerDevice(30000, 50000)};
    // Without this control WriteControl already fails on its first read, SetSpeakerVolume returns
    // before it turns to the source, and the source keeps its 50000.
    fake.devices[0].destinations[0].line.controls.erase(MIXERCONTROL_CONTROLTYPE_VOLUME);
    MixerVolume mixer(&fake);
    EXPECT_EQ(mixer.SetSpeakerVolume(1000), 0);
    EXPECT_EQ(*fake.Control(0, 0, 1, MIXERCONTROL_CONTROLTYPE_VOLUME), 50000u);
    uint32_t volume = 0;
    EXPECT_EQ(mixer.GetSpeakerVolume(&volume), 0);  // both must be read
}

TEST(MixerVolume, WithoutAWaveSourceTheVolumeCannotBeRead) {
    FakeMixerBackend fake;
    fake.devices = {SpeakerDevice(30000, 50000)};
    // Takes away the wave output, the last source. Reading needs both lines and fails, while
    // setting needs only the speakers and still answers 1.
    fake.devices[0].destinations[0].sources.pop_back();
    MixerVolume mixer(&fake);
    uint32_t volume = 0;
    EXPECT_EQ(mixer.GetSpeakerVolume(&volume), 0);
    EXPECT_EQ(mixer.SetSpeakerVolume(2000), 1);
    EXPECT_EQ(*fake.Control(0, 0, -1, MIXERCONTROL_CONTROLTYPE_VOLUME), 2000u);
}

TEST(MixerVolume, MuteIsTheSpeakersSwitch) {
    FakeMixerBackend fake;
    fake.devices = {SpeakerDevice(1, 1)};
    MixerVolume mixer(&fake);
    int32_t muted = -1;
    ASSERT_EQ(mixer.GetSpeakerMute(&muted), 1);
    EXPECT_EQ(muted, 0);
    // Any nonzero value mutes: 7 is stored as 1.
    ASSERT_EQ(mixer.SetSpeakerMute(7), 1);
    EXPECT_EQ(*fake.Control(0, 0, -1, MIXERCONTROL_CONTROLTYPE_MUTE), 1u);
    ASSERT_EQ(mixer.GetSpeakerMute(&muted), 1);
    EXPECT_EQ(muted, 1);
}

}  // namespace
