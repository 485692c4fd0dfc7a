// The decompressor's choice of software device. It has no P4 build: the P3
// device serves every processor whose SSE tests pass, so only the generic
// and the P3 builds are linked into it.
#pragma once

#include <cstdint>
#include <memory>

#include "FaceModel.h"
#include "SoftDevice.h"
#include "SoftHeadRenderer.h"

// SoftDeviceP3 for a use-SSE flag of 1 or 2, SoftDeviceGeneric for any other
// value; null when memory runs out. The flag is HasUsableSse of the host's
// probes, taken when the decoder opens.
std::unique_ptr<SoftDevice> CreateDecoderDevice(int32_t useSse);

// A renderer of model (may be null) on that device; null when memory runs out.
std::unique_ptr<SoftHeadRenderer> CreateDecoderRenderer(FaceModel* model, int32_t useSse);
