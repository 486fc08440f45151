// The picture files that scripts/art/make_hostile_pictures.py writes for the
// picture tests.
#pragma once
#include <string>

// Files that claim or hold more than a picture may: each one aborted, stalled
// or drained the platform's decoder.
static const char *const HOSTILE_PICTURES[] = {
    "claims-32768.png", "claims-65536.png", "valid-10000.png",   "text-chunks-20000.png",
    "valid-16384.png",  "claims-65535.jpg", "claims-40000.bmp",  "claims-65535.gif",
    "claims-65536.tif", "claims-32768.ico", "overrun-chunk.png",
};
// A 64 x 64 picture whose header passes and whose pixel data is damaged.
static const char DAMAGED_PICTURE[] = "damaged-64.png";

inline std::string HostilePicture(const std::string &name)
{
    std::string p = std::string(TEST_PICTURE_DIR) + "\\" + name;
    for (char &c : p)
        if (c == '/') c = '\\';
    return p;
}

inline std::string BoundsPicture(const std::string &name)
{
    return HostilePicture("bounds\\" + name);
}
