// What every fuzz target shares: the entry point that both the fuzzing driver
// and the corpus replay call, files that hold an input for readers that take
// a path, and the check that an input makes a reader allocate in proportion
// to the input's size, never to a size the input merely claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using FuzzBody = void (*)(const uint8_t* data, size_t size);

// Runs one input through `body`; a reader that allocates more than the
// allowance below is stopped as a finding.
int RunFuzzInput(const uint8_t* data, size_t size, FuzzBody body);

// Most that one input may add to the heap at its peak: a fixed part for the
// readers' own buffers and a part per input byte for what the content unpacks
// to (a deflated ZIP member grows about a thousandfold, a picture's pixels a
// few hundredfold).
inline constexpr size_t kFuzzFixedAllowance = 16u << 20;
inline constexpr size_t kFuzzAllowancePerByte = 8192;

// Defines the target's entry: PV_FUZZ_TARGET(data, size) { ...reads data... }
#define PV_FUZZ_TARGET(data, size)                                                     \
    static void PvFuzzBody(const uint8_t* data, size_t size);                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t length) {       \
        return RunFuzzInput(input, length, PvFuzzBody);                                \
    }                                                                                  \
    static void PvFuzzBody(const uint8_t* data, size_t size)

// The path of a file in this process's own scratch folder holding exactly the
// bytes; each call with the same name replaces the file. The folder is made
// on first use, becomes TMPDIR (so the readers' temporary files land there
// too) and is removed when the process ends.
std::string FuzzInputFile(const uint8_t* data, size_t size, const char* name);

// A path in the scratch folder that nothing uses yet, for a reader's output.
std::string FuzzScratchPath(const char* name);

// A reader broke a promise its interface makes: reports it and aborts, so the
// driver keeps the input.
[[noreturn]] void FuzzFinding(const char* what);
