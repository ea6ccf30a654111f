// TComRef<T>: the one reference a caller holds to a COM object, released when
// the holder goes away. Out() hands the empty holder to a call that creates
// the object (CoCreateInstance, QueryInterface, a factory's Create...).
#pragma once

#include <unknwn.h>

namespace vcl {

template <class T>
class TComRef {
public:
    TComRef() = default;
    ~TComRef()
    {
        if (p_)
            p_->Release();
    }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;

    T** Out() { return &p_; }  // only while empty
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

private:
    T* p_ = nullptr;
};

}  // namespace vcl
