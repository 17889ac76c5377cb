// Frees one heap block twice; the address sanitizer must stop it.
#include <cstdlib>

int main(int argc, char **)
{
    char *block = static_cast<char *>(std::malloc(16 + argc));
    std::free(block);
    std::free(block);
    return 0;
}
