// Whether the bench runs Wine's 32-bit side under qemu's emulator: the bench
// then exports BENCH_EMULATED=1 (Wine hands the Unix environment to Windows
// programs). Everything there is several times slower, so a test whose point
// is a speed or real-time pacing skips there and says so, as does one whose
// figure the emulator itself changes:
//   SKIP_WHEN_EMULATED("frames per second mean nothing under an emulator");
#pragma once
#include <windows.h>

inline int BenchEmulated()
{
    char value[4] = {};
    return GetEnvironmentVariableA("BENCH_EMULATED", value, sizeof value) == 1 && value[0] == '1';
}

// Ends the running GoogleTest test as skipped on an emulated bench, with the
// reason in its output.
#define SKIP_WHEN_EMULATED(reason)                                                                           \
    do {                                                                                                     \
        if (BenchEmulated()) GTEST_SKIP() << "skipped on the emulated bench: " << (reason);                  \
    } while (0)
