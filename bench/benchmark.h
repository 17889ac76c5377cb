#pragma once

// What every benchmark reports, in one form tools/run-benchmarks gathers into its table.
//
// A benchmark prints its own table for a reader, and besides it one line per compared figure:
//   MARK<TAB>bench_name<TAB>what is compared<TAB>ratio<TAB>mark<TAB>met | missed | -
//   PEAK<TAB>bench_name<TAB>what<TAB>peak resident memory in KiB
// A ratio is ours over the baseline's, measured in the same run (the median of alternating
// rounds). A time or memory ratio meets its mark at or below it; a throughput ratio (`Higher`)
// at or above it. A ratio with no mark is shown in the table and counted in no total.
//
// Sizes: no argument runs the short default every benchmark keeps within its share of
// tools/run-benchmarks' time; "--full" the sizes the figures in docs/benchmarks.md were taken
// at; "--smoke" a brief run for CTest, whose figures mean nothing (benchmarks print them as
// `figure` lines there).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

class BenchMark
{
public:
    enum class Size { Smoke, Default, Full };
    enum class Better { Lower, Higher };

    static Size size(int argc, char **argv)
    {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--smoke") == 0)
                return Size::Smoke;
            if (std::strcmp(argv[i], "--full") == 0)
                return Size::Full;
        }
        return Size::Default;
    }

    // Prints the figure's MARK line; true when the mark is met.
    static bool ratio(const char *what, double ratio, double mark, Better better = Better::Lower)
    {
        const bool met = std::isfinite(ratio)
                && (better == Better::Lower ? ratio <= mark : ratio >= mark);
        std::printf("MARK\t%s\t%s\t%.2f\t%s%.2f\t%s\n", program_invocation_short_name, what, ratio,
                    better == Better::Lower ? "<= " : ">= ", mark, met ? "met" : "missed");
        std::fflush(stdout);
        return met;
    }

    // A ratio shown for what it says, with no mark to meet.
    static void figure(const char *what, double ratio)
    {
        std::printf("MARK\t%s\t%s\t%.2f\t\t-\n", program_invocation_short_name, what, ratio);
        std::fflush(stdout);
    }

    static void peakMemory(const char *what, long kib)
    {
        std::printf("PEAK\t%s\t%s\t%ld\n", program_invocation_short_name, what, kib);
        std::fflush(stdout);
    }
};
