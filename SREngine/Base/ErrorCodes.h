// The recognizer's internal return codes. Functions return 0 or a count on
// success; these are their failures (the exports' own codes live with them).
#pragma once

#include <cstdint>

inline constexpr int32_t SR_ERR_GENERAL = -1;

// Wave file reader and writer.
inline constexpr int32_t WAVEFILE_ERR_OPEN = -1500;
inline constexpr int32_t WAVEFILE_ERR_NOT_RIFF_WAVE = -1501;
inline constexpr int32_t WAVEFILE_ERR_NO_FMT = -1502;
inline constexpr int32_t WAVEFILE_ERR_NO_DATA = -1503;
inline constexpr int32_t WAVEFILE_ERR_SEEK = -1504;
inline constexpr int32_t WAVEFILE_ERR_READ = -1505;
inline constexpr int32_t WAVEFILE_ERR_NOT_OPEN = -1506;
inline constexpr int32_t WAVEFILE_ERR_CREATE = -1507;
inline constexpr int32_t WAVEFILE_ERR_WRITE = -1508;
inline constexpr int32_t WAVEFILE_ERR_PATCH = -1509;

// Wave output object.
inline constexpr int32_t PLAYER_ERR_NOT_OPEN = -1523;
inline constexpr int32_t PLAYER_ERR_CLOSE = -1529;

// Wave capture.
inline constexpr int32_t RECORDER_ERR_STOPPED = -1530;  // a load given up on a stop request
inline constexpr int32_t RECORDER_ERR_BUSY = -1531;
inline constexpr int32_t RECORDER_ERR_NOT_READY = -1532;
inline constexpr int32_t RECORDER_ERR_NO_MEMORY = -1533;
inline constexpr int32_t RECORDER_ERR_THREAD = -1534;
inline constexpr int32_t RECORDER_ERR_ADD_BUFFER = -1535;
inline constexpr int32_t RECORDER_ERR_START = -1536;
inline constexpr int32_t RECORDER_ERR_TEMP_WRITE = -1537;
inline constexpr int32_t RECORDER_ERR_EMPTY_SOURCE = -1538;
inline constexpr int32_t RECORDER_ERR_CLOSE = -1539;

// Feature front end.
inline constexpr int32_t FEATURE_ERR_NO_SOURCE = -2101;
