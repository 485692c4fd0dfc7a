// Set-up of a rasterizer build: projection constants, slope tables, row
// tables, z-buffer and span buffer. Included by the three build units.
#include <algorithm>
#include <cmath>
#include <new>

#include "FixedPoint.h"
#include "RasterizerBuild.h"

namespace {

// Replaces v by n value-initialised elements; on allocation failure v is
// left empty and the answer is false.
template <typename T>
bool ReallocTable(std::vector<T>& v, size_t n) {
    std::vector<T>().swap(v);
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(v);
        return false;
    }
    return true;
}

}  // namespace

template <int Path>
RasterizerBuild<Path>::RasterizerBuild() {
    SetLightDefaults();
}

template <int Path>
RasterizerBuild<Path>::~RasterizerBuild() = default;

template <int Path>
void RasterizerBuild<Path>::SetViewport(int perspective, int width, int height, float y0, float y1,
                                        float x0, float x1, float zNear, float zFar,
                                        uint32_t* frameBuffer) {
    if (width < 0 || height < 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
        ReleaseSizeTables();
        width_ = -1;
        height_ = -1;
        projectionUsable_ = false;
        frameBuffer_ = nullptr;
        return;
    }
    int32_t oldWidth = width_;
    int32_t oldHeight = height_;
    width_ = width;
    height_ = height;
    SetProjection(perspective, width, height, y0, y1, x0, x1, zNear, zFar);
    // The tables follow the frame size; the projection calls of every frame
    // only refill the slope tables.
    if (width != oldWidth || height != oldHeight || !tablesReady_) {
        bool ok = AllocNdcTables();
        ok = BuildRowTables() && AllocZBuffer() && ok;
        if (height != oldHeight || spanBuffer_.empty()) {
            ok = AllocSpanBuffer() && ok;
        }
        tablesReady_ = ok;
    }
    FillNdcTables();
    frameBuffer_ = frameBuffer;
}

template <int Path>
void RasterizerBuild<Path>::SetProjection(int perspective, int width, int height, float y0,
                                          float y1, float x0, float x1, float zNear, float zFar) {
    yFactor_ = 1.0f;
    perspective_ = perspective;
    rightI_ = width;
    leftI_ = 0;
    topI_ = height;
    bottomI_ = 0;
    rightF_ = static_cast<float>(width);
    leftF_ = 0.0f;
    topF_ = static_cast<float>(height);
    bottomF_ = 0.0f;
    near_ = zNear;
    far_ = zFar;
    float dx = x1 - x0;
    float dy = y1 - y0;
    // A volume without extent, or a perspective one without a positive near
    // distance, has no projection: such a device draws nothing.
    projectionUsable_ = std::isfinite(dx) && std::isfinite(dy) && dx != 0.0f && dy != 0.0f &&
                        (!perspective || zNear > 0.0f);
    if (!projectionUsable_) {
        centreColumn_ = 0;
        centreRow_ = 0;
        centreColumnF_ = 0.0f;
        centreRowF_ = 0.0f;
        scale_ = 0.0f;
        return;
    }
    centreColumn_ = TruncToInt32(-x0 / dx * static_cast<float>(width));
    centreRow_ = TruncToInt32(-y0 / dy * static_cast<float>(height));
    centreColumnF_ = static_cast<float>(centreColumn_);
    centreRowF_ = static_cast<float>(centreRow_);
    scale_ = perspective ? static_cast<float>(width) * zNear / dx : static_cast<float>(width) / dx;
    if (!std::isfinite(scale_) || scale_ == 0.0f) {
        projectionUsable_ = false;
        scale_ = 0.0f;
    }
}

template <int Path>
bool RasterizerBuild<Path>::AllocNdcTables() {
    if (!ReallocTable(columnSlopes_, size_t(width_) + 1) ||
        !ReallocTable(rowSlopes_, size_t(height_) + 1)) {
        std::vector<int32_t>().swap(columnSlopes_);
        std::vector<int32_t>().swap(rowSlopes_);
        return false;
    }
    return true;
}

template <int Path>
void RasterizerBuild<Path>::FillNdcTables() {
    if (columnSlopes_.empty() || rowSlopes_.empty()) {
        return;
    }
    if (!projectionUsable_) {
        std::fill(columnSlopes_.begin(), columnSlopes_.end(), 0);
        std::fill(rowSlopes_.begin(), rowSlopes_.end(), 0);
        return;
    }
    for (int32_t i = 0; i <= width_; ++i) {
        float offset = static_cast<float>(int64_t(i) - centreColumn_ + 1);
        columnSlopes_[i] = TruncToInt32(offset / scale_ * 65536.0f);
    }
    for (int32_t j = 0; j <= height_; ++j) {
        float offset = static_cast<float>(int64_t(j) - centreRow_ + 1);
        rowSlopes_[j] = TruncToInt32(offset / scale_ * 65536.0f);
    }
}

template <int Path>
bool RasterizerBuild<Path>::BuildRowTables() {
    pitch_ = width_ * 4;
    if (!ReallocTable(rowByteOffsets_, size_t(height_) + 1) ||
        !ReallocTable(rowPixelOffsets_, size_t(height_) + 1)) {
        return false;
    }
    for (int32_t r = 0; r <= height_; ++r) {
        rowByteOffsets_[r] = r * pitch_;
        rowPixelOffsets_[r] = r * width_;
    }
    return true;
}

template <int Path>
bool RasterizerBuild<Path>::AllocZBuffer() {
    zBufferWidth_ = width_;
    zBufferHeight_ = height_;
    return ReallocTable(zBuffer_, size_t(width_) * size_t(height_));
}

template <int Path>
bool RasterizerBuild<Path>::AllocSpanBuffer() {
    return ReallocTable(spanBuffer_, size_t(height_) + 1);
}

template <int Path>
void RasterizerBuild<Path>::ReleaseSizeTables() {
    std::vector<int32_t>().swap(rowByteOffsets_);
    std::vector<int32_t>().swap(rowPixelOffsets_);
    std::vector<int32_t>().swap(zBuffer_);
    std::vector<SpanRow>().swap(spanBuffer_);
    std::vector<int32_t>().swap(columnSlopes_);
    std::vector<int32_t>().swap(rowSlopes_);
    zBufferWidth_ = 0;
    zBufferHeight_ = 0;
    tablesReady_ = false;
}

template <int Path>
void RasterizerBuild<Path>::ClearZBuffer() {
    std::fill(zBuffer_.begin(), zBuffer_.end(), 0);
}

template <int Path>
bool RasterizerBuild<Path>::CanDraw() const {
    return tablesReady_ && projectionUsable_ && frameBuffer_ != nullptr && width_ > 0 &&
           height_ > 0;
}
