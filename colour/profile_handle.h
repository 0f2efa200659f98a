#pragma once
// An open lcms2 profile, closed when it goes (for this folder's sources only).

#include <lcms2.h>
#include <memory>

struct TProfileCloser {
    void operator()(void* profile) const {
        if (profile)
            cmsCloseProfile(profile);
    }
};

class TProfileHandle : public std::unique_ptr<void, TProfileCloser> {
public:
    explicit TProfileHandle(void* profile) : std::unique_ptr<void, TProfileCloser>(profile) {}
};
