// The wave output object of the sample source. Nothing opens an output
// device on it, so it only answers that it has none.
#pragma once

class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    // PLAYER_ERR_NOT_OPEN: there is no output device to stop.
    int Stop();
    bool IsOpen() const { return false; }
};
