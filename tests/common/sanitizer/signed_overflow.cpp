// Overflows a signed int; the undefined-behaviour sanitizer must stop it.
#include <climits>
#include <cstdio>

int main(int argc, char **)
{
    volatile int value = INT_MAX - 1;
    int sum = value + argc + 1;
    std::printf("%d\n", sum);
    return 0;
}
