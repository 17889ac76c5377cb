// Reads heap memory after freeing it; the address sanitizer must stop it.
#include <cstdio>

int main(int argc, char **)
{
    int *values = new int[4]{argc, 2, 3, 4};
    delete[] values;
    std::printf("%d\n", values[argc]);
    return 0;
}
