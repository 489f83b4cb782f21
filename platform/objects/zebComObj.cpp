#include "platform/objects/zebComObj.h"

namespace zeb {

namespace {
thread_local int tApartmentCount = 0;
}  // namespace

long CoInitialize(void*) {
    return tApartmentCount++ == 0 ? 0 /* S_OK */ : 1 /* S_FALSE: already entered */;
}

void CoUninitialize() {
    if (tApartmentCount > 0) --tApartmentCount;
}

int CoInitializeCount() { return tApartmentCount; }

}  // namespace zeb
