#pragma once

// Every time-out and retry interval of the program passes through here. The
// factor comes from the environment variable TOVANE_TIMEOUT_SCALE, read once;
// only tests set it, so that waiting for a 10 s time-out takes a fraction of
// that. Without it (or with a value that is not a positive number) the factor
// is 1 and intervals are unchanged.
class TimeoutScale
{
public:
    static double factor();
    // The interval scaled and rounded; a positive interval never becomes 0,
    // and 0 or a negative one is returned unchanged.
    static int scaled(int ms);
};
