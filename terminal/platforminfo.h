#pragma once

// The terminal's platform-information library (libqorplatforminfo.so.1), linked at build time.

#ifdef __cplusplus
extern "C" {
#endif

// Reads platform item `id` into `buf` of `size` bytes and stores the number of bytes written
// in `*len`; 0 on success, non-zero on failure.
int platforminfo_get(unsigned id, void* buf, unsigned size, unsigned* len);

#ifdef __cplusplus
}
#endif
