// TLocalMemory: the one owner of a block the system allocated with
// LocalAlloc for the caller (a security descriptor, a SID, a message text),
// freed with LocalFree when its owner goes away. Header-only.
#pragma once

#include <windows.h>

#include <memory>

namespace vcl {

struct TLocalFree {
    void operator()(void* Memory) const noexcept { LocalFree(Memory); }
};
using TLocalMemory = std::unique_ptr<void, TLocalFree>;

}  // namespace vcl
