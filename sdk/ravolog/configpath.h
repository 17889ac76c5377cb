#pragma once

// The SDK's folder under the user's configuration folder (XDG_CONFIG_HOME,
// else ~/.config). libobs aborts when neither variable is set and returns a
// cut path when the buffer is short, so both become a failure here.

#include <util/platform.h>

#include <cstddef>
#include <cstdlib>

// Returns the length of the path written to `dst`, or -1.
inline int sdkConfigPath(char *dst, std::size_t size, const char *name)
{
    if (!dst || size == 0 || (!std::getenv("XDG_CONFIG_HOME") && !std::getenv("HOME")))
        return -1;
    const int length = os_get_config_path(dst, size, name);
    if (length <= 0 || static_cast<std::size_t>(length) >= size) {
        dst[0] = '\0';
        return -1;
    }
    return length;
}
