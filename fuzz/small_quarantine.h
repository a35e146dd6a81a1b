// For targets run within a small memory limit: AddressSanitizer keeps freed blocks in a
// quarantine of 256 MB by default, which a few freed pictures of the largest size fill; the
// RSS limit is meant for what the decoder holds, not for that. Include in one file per target.
#pragma once

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}
