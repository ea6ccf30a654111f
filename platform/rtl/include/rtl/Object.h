// TObject: the common base of objects that can be an event's sender.
#pragma once

namespace rtl {

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

}  // namespace rtl
