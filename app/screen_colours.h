#pragma once
// The screen's own colour profile handed to the engine: read at start, and
// again whenever a colour daemon changes it, every window then drawn again.
// QUIMBLY_SCREEN_PROFILE=off leaves pictures in sRGB whatever the screen says.

#include <memory>

class TPictureEngine;
class TScreenProfile;

class TScreenColours {
public:
    // engine outlives this.
    explicit TScreenColours(TPictureEngine& engine);
    ~TScreenColours();
    TScreenColours(const TScreenColours&) = delete;
    TScreenColours& operator=(const TScreenColours&) = delete;

    // Whether the environment turns the screen's profile off.
    static bool TurnedOff();

private:
    void Follow();

    TPictureEngine& engine_;
    std::unique_ptr<TScreenProfile> screen_;
};
