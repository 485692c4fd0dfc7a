// The camera the software and the OpenGL head renderers share: the kind of
// projection and the standard view of the head that ResetCamera restores.
#pragma once

#include <cstdint>

struct HeadCamera {
    static constexpr double kStandardViewSize = 36.0;  // model units across the longer side

    int32_t perspective = 1;
    int32_t squareOrtho = 0;
    double centre[3] = {0.0, 0.0, 0.0};
    double eye[3] = {0.0, 0.0, 0.0};
    double viewSize = kStandardViewSize;

    // The standard view: the head's centre from 120 units in front. A
    // perspective camera keeps what it has.
    void Reset() {
        if (perspective) {
            return;
        }
        viewSize = kStandardViewSize;
        centre[0] = 0.0;
        centre[1] = 20.0;
        centre[2] = 0.0;
        eye[0] = 0.0;
        eye[1] = 20.0;
        eye[2] = 120.0;
    }
};
