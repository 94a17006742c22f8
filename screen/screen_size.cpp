/*
 * Bounds both sides first, then compares the byte count in 64 bits, without overflow.
 */
#include "screen/screen_size.h"

#include <climits>

bool screen_size_fits(int width, int height) {
    if (width < 1 || height < 1 || width > screen_size_max || height > screen_size_max)
        return false;
    return 4LL * width * height <= INT_MAX;
}
