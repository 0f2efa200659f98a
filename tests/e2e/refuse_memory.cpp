// Preloaded into the program by short_of_memory.sh: on every thread but the
// main one, allocations of REFUSE_MEMORY_MIB mebibytes or more (default 16)
// fail as they do when memory is exhausted, the way a machine short of memory
// treats the decoding workers' big buffers.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::size_t Threshold() {
    static const std::size_t bytes = [] {
        const char* mib = std::getenv("REFUSE_MEMORY_MIB");
        return static_cast<std::size_t>(mib ? std::atol(mib) : 16) << 20;
    }();
    return bytes;
}

bool Refused(std::size_t bytes) {
    return bytes >= Threshold() && ::syscall(SYS_gettid) != ::getpid();
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Resolved on first use into a plain static (a guarded one would deadlock if
// dlsym allocated while resolving it).
#define QUIMBLY_REAL(type, name)  \
    using Real = type;            \
    static Real real = nullptr;   \
    if (!real)                    \
        real = Next<Real>(name)

// dlsym itself may ask calloc for memory before the real calloc is known; that
// little is never given back.
alignas(std::max_align_t) char bootstrap[8192];
std::size_t bootstrapUsed = 0;

}  // namespace

extern "C" {

void* malloc(std::size_t bytes) {
    QUIMBLY_REAL(void* (*)(std::size_t), "malloc");
    if (Refused(bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(bytes);
}

void* calloc(std::size_t count, std::size_t size) {
    static void* (*real)(std::size_t, std::size_t) = nullptr;
    static bool resolving = false;
    if (!real) {
        if (resolving) {
            void* memory = bootstrap + bootstrapUsed;
            bootstrapUsed += (count * size + 15) / 16 * 16;
            return bootstrapUsed <= sizeof bootstrap ? memory : nullptr;
        }
        resolving = true;
        real = Next<void* (*)(std::size_t, std::size_t)>("calloc");
        resolving = false;
    }
    if (Refused(count * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(count, size);
}

void* realloc(void* memory, std::size_t bytes) {
    QUIMBLY_REAL(void* (*)(void*, std::size_t), "realloc");
    if (Refused(bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(memory, bytes);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t bytes) {
    QUIMBLY_REAL(int (*)(void**, std::size_t, std::size_t), "posix_memalign");
    return Refused(bytes) ? ENOMEM : real(memory, alignment, bytes);
}

void* aligned_alloc(std::size_t alignment, std::size_t bytes) {
    QUIMBLY_REAL(void* (*)(std::size_t, std::size_t), "aligned_alloc");
    if (Refused(bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(alignment, bytes);
}

void* memalign(std::size_t alignment, std::size_t bytes) {
    QUIMBLY_REAL(void* (*)(std::size_t, std::size_t), "memalign");
    if (Refused(bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(alignment, bytes);
}

}  // extern "C"
