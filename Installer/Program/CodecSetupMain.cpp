// codecsetup takes no arguments: it works on icm.inf in the current folder.
#include "CodecSetup.h"

int main() {
    return RunCodecSetup(GetVersionEx);
}
