/*
 * Adds two numbers held as logarithms: the larger one plus a correction looked up by their
 * difference.
 */
#include "LogAdd.h"

#include <array>
#include <cmath>

namespace {

struct Table {
    std::array<float, kLogAddTableSize> entry;
    Table() {
        for (int i = 0; i < kLogAddTableSize; ++i) {
            entry[i] = static_cast<float>(
                std::log(1.0 + std::exp(-static_cast<double>(i) / kLogAddStepsPerUnit)));
        }
    }
};

const Table& TheTable() {
    static const Table table;  // initialised once, thread-safe
    return table;
}

}  // namespace

const float* LogAddTable() { return TheTable().entry.data(); }

double LogAdd(double a, double b) {
    const double hi = a > b ? a : b;
    const double lo = a > b ? b : a;
    const double d = hi - lo;
    // Written as a negation so that NaN is caught too: two negative infinities differ by NaN, and
    // the result is then negative infinity.
    if (!(d < 16.0)) {
        return hi;
    }
    // Stays inside the table, since d below 16 gives an index of at most 8191.
    return hi + TheTable().entry[static_cast<int>(kLogAddStepsPerUnit * d)];
}
