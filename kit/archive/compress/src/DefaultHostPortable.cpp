// Off Windows the portable host is the host.
#include "kit/archive/CompressHost.h"

namespace kit {

TCompressHost& DefaultCompressHost()
{
    static TCompressHost host;
    return host;
}

}  // namespace kit
