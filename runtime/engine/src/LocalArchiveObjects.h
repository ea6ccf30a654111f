// The engine's install objects: the kit's own, except that their net archives
// never lie in a sub-folder of the build folder. The engine installs from
// the archives its loader unpacked beside it and keeps no server mirror, so
// an object without any net location is no error here.
#pragma once

#include <kit/cmp_TFileContainer.h>

#include <string>

namespace engine {

template <class TKitObject>
class TLocalArchiveObject : public TKitObject {
public:
    using TKitObject::TKitObject;

    // Always empty. The location is still looked up, as the kit does, but
    // none found is fine.
    std::string GetNetArchiveDir() const override
    {
        static_cast<void>(kit::FindNetLocation(this));
        return {};
    }
};

}  // namespace engine
