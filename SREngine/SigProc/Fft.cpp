/*
 * Computes an unscaled complex FFT in place. InitFFT picks the size and builds one rotation per
 * stage and a bit-reversal table; the caller then fills Real() and Imag() and calls Forward, which
 * reorders the values and merges them stage by stage. The result replaces the input, so the arrays
 * must be refilled before an unrelated transform.
 */
#include "Fft.h"

#include <cmath>
#include <utility>

#include "Memory.h"
#include "Report.h"

namespace {

constexpr char kTag[] = "FFT";
constexpr double kPi = 3.14159265;

template <typename T>
T* Take(int count) {
    return static_cast<T*>(MemAlloc(kTag, count * static_cast<int>(sizeof(T))));
}

}  // namespace

Fft::~Fft() { Release(); }

void Fft::Release() {
    MemFree(stageCos_, kTag);
    MemFree(stageSin_, kTag);
    MemFree(bitReverse_, kTag);
    MemFree(re_, kTag);
    MemFree(im_, kTag);
    // Cleared pointers and sizes let InitFFT run again, and make Forward do nothing until it has
    // succeeded.
    stageCos_ = stageSin_ = nullptr;
    bitReverse_ = nullptr;
    re_ = im_ = nullptr;
    size_ = log2Size_ = halfSize_ = 0;
}

int Fft::InitFFT(int windowLength) {
    Release();
    if (windowLength > kMaxWindow) {
        return ReportError("Fft::InitFFT()", -1, "Window of [%d] samples is too long.\n",
                           windowLength);
    }
    windowLength_ = windowLength;
    int size = 1;
    int log2Size = 0;
    // A window of 400 gives size 512 and log2 9; a window of 1 gives size 1 and no stages. The
    // limit checked above keeps the shift from overflowing.
    while (size < windowLength) {
        size <<= 1;
        ++log2Size;
    }
    const int stages = log2Size > 0 ? log2Size : 1;
    stageCos_ = Take<double>(stages);
    stageSin_ = Take<double>(stages);
    bitReverse_ = Take<int>(size);
    re_ = Take<float>(size);
    im_ = Take<float>(size);
    if (!stageCos_ || !stageSin_ || !bitReverse_ || !re_ || !im_) {
        Release();
        return ReportError("Fft::InitFFT()", -1, "Memory allocation error.\n");
    }
    size_ = size;
    log2Size_ = log2Size;
    halfSize_ = size / 2;
    for (int s = 0; s < log2Size; ++s) {
        const double angle = kPi / static_cast<double>(1 << s);
        stageCos_[s] = std::cos(angle);
        stageSin_[s] = -std::sin(angle);
    }
    for (int i = 0; i < size; ++i) {
        int reversed = 0;
        for (int b = 0; b < log2Size; ++b) {
            // Bit b moves to its mirrored place: with size 8, 1 (001) becomes 4 (100) and 3 (011)
            // becomes 6 (110).
            reversed |= ((i >> b) & 1) << (log2Size - 1 - b);
        }
        bitReverse_[i] = reversed;
        re_[i] = im_[i] = 0.0f;
    }
    return 0;
}

void Fft::Forward() {
    for (int i = 0; i < size_; ++i) {
        const int j = bitReverse_[i];
        // Swaps each pair once; a second swap from the other side would undo it.
        if (j > i) {
            std::swap(re_[i], re_[j]);
            std::swap(im_[i], im_[j]);
        }
    }
    for (int s = 0; s < log2Size_; ++s) {
        const int half = 1 << s;
        const int span = half << 1;
        // The twiddle is kept in double because its rounding errors add up over the repeated
        // rotations.
        double wr = 1.0;
        double wi = 0.0;
        for (int j = 0; j < half; ++j) {
            for (int k = j; k < size_; k += span) {
                const int m = k + half;
                const double tr = wr * re_[m] - wi * im_[m];
                const double ti = wr * im_[m] + wi * re_[m];
                // The m slot is written first, as it needs the old value of the k slot.
                re_[m] = static_cast<float>(re_[k] - tr);
                im_[m] = static_cast<float>(im_[k] - ti);
                re_[k] = static_cast<float>(re_[k] + tr);
                im_[k] = static_cast<float>(im_[k] + ti);
            }
            // The next twiddle by one rotation, as the tables give it.
            const double nr = wr * stageCos_[s] - wi * stageSin_[s];
            wi = wr * stageSin_[s] + wi * stageCos_[s];
            wr = nr;
        }
    }
}
