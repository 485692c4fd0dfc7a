// A growable array of cue records in one heap block. It grows in steps the
// callers choose and never shrinks, so records past the count stay allocated
// for the next load.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

template <typename Cue>
class CueArray {
    static_assert(std::is_trivially_copyable_v<Cue>);

public:
    // The largest block: what a 32-bit process could ever be given, which
    // also keeps every count an int32.
    static constexpr uint64_t kMaxBytes = 0x7FFFFFFF;
    static constexpr int32_t kDefaultGrowth = 128;

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }

    Cue* At(int32_t index) { return index >= 0 && index < count_ ? &data_[index] : nullptr; }
    const Cue* At(int32_t index) const {
        return index >= 0 && index < count_ ? &data_[index] : nullptr;
    }

    // Reallocates to capacity + n records (n = 0: + 128), keeping the content
    // and zeroing the new records. false, changing nothing, when n is negative
    // or the block cannot be had.
    bool Grow(int32_t n) {
        if (n < 0) {
            return false;
        }
        uint64_t capacity = static_cast<uint64_t>(capacity_) + (n == 0 ? kDefaultGrowth : n);
        if (capacity * sizeof(Cue) > kMaxBytes) {
            return false;
        }
        std::unique_ptr<Cue[]> grown(new (std::nothrow) Cue[capacity]);
        if (!grown) {
            return false;
        }
        std::memset(static_cast<void*>(grown.get()), 0, capacity * sizeof(Cue));
        std::copy_n(data_.get(), capacity_, grown.get());
        data_ = std::move(grown);
        capacity_ = static_cast<int32_t>(capacity);
        return true;
    }

    // Grows to at least n records when needed and sets the count. false,
    // changing nothing, when n is negative or growing fails.
    bool SetCount(int32_t n) {
        if (n < 0 || (n > capacity_ && !Grow(n - capacity_))) {
            return false;
        }
        count_ = n;
        return true;
    }

    void Free() {
        data_.reset();
        count_ = 0;
        capacity_ = 0;
    }

private:
    std::unique_ptr<Cue[]> data_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};
