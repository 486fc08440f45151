// Real-to-integer steps shared by the controller, the plug-in and the image
// library stand-in: nearest integer, halves to the even neighbour.
#pragma once
#include <math.h>

// Values no int can hold (a fit of zero height gives an infinite zoom) are
// held at the ends of the range instead of wrapping; NaN gives 0.
inline int RoundHalfEven(double value)
{
    if (value != value) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return (int)-2147483647 - 1;
    // the default rounding mode rounds halves to even
    return (int)lrint(value);
}
