// The management program PuppetVoice GreenroomKit.
#include "GreenroomKitApp.h"

// The one application object, made before the program starts.
CPVGreenroomKitApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
