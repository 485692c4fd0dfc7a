// Energy endpoint detection on c0: speech starts after start-count values
// above start factor x the running minimum, and ends after end-count values
// below end factor x the minimum that the start test left.
#pragma once

class _Feature;

class EndpointDetector {
public:
    static constexpr float kMinimumReset = 3.0e7f;
    static constexpr float kMaxFactor = 2.0f;

    EndpointDetector() = default;

    // The calculator that supplies c0 (MFCC or pitch); sets the default
    // conditions: factors 1.2, counts 5.
    void RegisterFeature(_Feature* source);
    void SetDefaultConditions();
    // Factors above 2.0 are stored as 2.0.
    void SetStartCondition(int count, float factor);
    void SetEndCondition(int count, float factor);
    void SetInitialFrames(int count) { initialFrames_ = count; }

    // Minimum back to 3.0e7, counters and frames since start to 0.
    void Reset();
    // True when the start test fires on this c0.
    bool DetectStart(float c0);
    // True when the end test fires on this c0.
    bool DetectEnd(float c0);

    int StartCount() const { return startCount_; }
    float StartFactor() const { return startFactor_; }
    int EndCount() const { return endCount_; }
    float EndFactor() const { return endFactor_; }
    int InitialFrames() const { return initialFrames_; }
    float Minimum() const { return minimum_; }
    _Feature* Source() const { return source_; }

private:
    float minimum_ = kMinimumReset;
    int startCounter_ = 0;
    int endCounter_ = 0;
    float startFactor_ = 0.0f;
    float endFactor_ = 0.0f;
    int startCount_ = 0;
    int endCount_ = 0;
    int framesSinceStart_ = 0;
    int initialFrames_ = 20;
    _Feature* source_ = nullptr;
};
