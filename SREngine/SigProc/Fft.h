// In-place radix-2 FFT (decimation in time, kernel e^(-j2pi kn/N)) over
// float work arrays, N the smallest power of two not below the window.
#pragma once

class Fft {
public:
    // Windows beyond this are refused (no analysis needs them).
    static constexpr int kMaxWindow = 1 << 20;

    Fft() = default;
    ~Fft();
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    // 0, or -1 (reported) when the tables cannot be had.
    int InitFFT(int windowLength);
    // Transforms Real() + j Imag() in place.
    void Forward();

    float* Real() { return re_; }
    float* Imag() { return im_; }
    int Size() const { return size_; }
    int Log2Size() const { return log2Size_; }
    int HalfSize() const { return halfSize_; }

private:
    void Release();

    int windowLength_ = 0;
    int size_ = 0;
    int log2Size_ = 0;
    int halfSize_ = 0;
    double* stageCos_ = nullptr;  // cos(pi / 2^s)
    double* stageSin_ = nullptr;  // -sin(pi / 2^s)
    int* bitReverse_ = nullptr;
    float* re_ = nullptr;
    float* im_ = nullptr;
};
