#pragma once
// Which way up a picture's stored rows stand: the values 1 to 8 of the TIFF
// standard's Orientation tag. 1 is as stored; the others say how the stored
// pixels are turned and mirrored to stand upright.

inline constexpr int kOrientationAsStored = 1;

// Orientations 5 to 8 turn the picture by a quarter: width and height swap.
inline bool OrientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}
