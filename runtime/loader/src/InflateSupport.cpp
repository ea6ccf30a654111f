// What zlib's inflate takes from around it, defined by the stub itself so
// that the library's own versions (and the C library they call) stay out:
//   adler32          the check of every zlib stream, in its plain form
//   zcalloc, zcfree  zlib's default allocation, on the process heap
//   crc32            only for gzip streams, which are never accepted
#include "LoaderText.h"

#include <zlib.h>

// zlib's internal allocation functions (zutil.h, which is not installed).
extern "C" voidpf zcalloc(voidpf opaque, unsigned items, unsigned size);
extern "C" void zcfree(voidpf opaque, voidpf ptr);

// Adler-32 as RFC 1950 defines it. Both sums are reduced once every
// NMAX bytes, the most for which the larger sum cannot pass 2^32 - 1 even
// when every byte is 255; zlib's own version unrolls the same loop sixteen
// times, a kilobyte of code for a check that is not where inflating spends
// its time.
extern "C" uLong adler32(uLong adler, const Bytef* buf, uInt len)
{
    constexpr uLong Base = 65521;
    constexpr uInt NMAX = 5552;
    if (!buf)
        return 1;
    uLong a = adler & 0xFFFF;
    uLong b = adler >> 16;
    while (len) {
        uInt n = len < NMAX ? len : NMAX;
        len -= n;
        do {
            a += *buf++;
            b += a;
        } while (--n);
        a %= Base;
        b %= Base;
    }
    return b << 16 | a;
}

// A failed allocation gives nullptr: zlib reports it, and the loader with it.
extern "C" voidpf zcalloc(voidpf, unsigned items, unsigned size)
{
    return HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(items) * size);
}

extern "C" void zcfree(voidpf, voidpf ptr) { loader::HeapPut(ptr); }

// Should it ever be called, the process stops rather than accept unchecked
// data. (zlib's CRC tables alone are 8 KB and more.)
extern "C" uLong crc32(uLong, const Bytef*, uInt) { __builtin_trap(); }
