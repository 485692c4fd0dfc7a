// A project file as the program opens one.
#include "ShowPackageWalk.h"

PV_FUZZ_TARGET(data, size) {
    FuzzShowPackage(data, size, ShowPackageKind::Project);
}
