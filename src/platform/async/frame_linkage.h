#pragma once

// GCC 12 gives a coroutine's frame type the linkage of its function even when the frame holds a
// lambda or a value of a type of an unnamed namespace, then warns about its own frame
// (-Wsubobject-linkage, GCC bug 101118). The frame never leaves its file, so the warning is
// false. These bracket the coroutines, and coroutine templates, whose frames hold such a value.
#if defined(__GNUC__) && !defined(__clang__)
#define TESSALY_IGNORE_FRAME_LINKAGE_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wsubobject-linkage\"")
#define TESSALY_IGNORE_FRAME_LINKAGE_END _Pragma("GCC diagnostic pop")
#else
#define TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
#define TESSALY_IGNORE_FRAME_LINKAGE_END
#endif
