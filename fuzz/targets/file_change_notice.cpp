// A file-change report as another program sends it to the management
// program. What the reader accepts must be a record of the one size with an
// absolute path that ends inside its field and a known type, and must read
// back the same once written again.
#include <cstring>

#include "FileChangeNotice.h"
#include "FuzzSupport.h"

PV_FUZZ_TARGET(data, size) {
    const auto notice = ReadFileChangeNotice({data, size});
    if (!notice) {
        return;
    }
    if (size != kFileChangeNoticeSize) {
        FuzzFinding("a record of another size was accepted");
    }
    if (notice->path.empty() || notice->path[0] != '/' ||
        notice->path.size() >= kFileChangeNoticePathSize ||
        notice->path.find('\0') != std::string::npos) {
        FuzzFinding("an accepted path is not an absolute, terminated path");
    }
    if (notice->type < 0 || notice->type >= kFileChangeNoticeTypeCount) {
        FuzzFinding("an accepted type is outside the known types");
    }
    if (std::memcmp(data, notice->path.c_str(), notice->path.size() + 1) != 0) {
        FuzzFinding("the path is not the record's own");
    }
    const std::string again = WriteFileChangeNotice(*notice);
    const auto reread = ReadFileChangeNotice(
        {reinterpret_cast<const uint8_t*>(again.data()), again.size()});
    if (!reread || reread->path != notice->path || reread->type != notice->type ||
        reread->refreshOnly != notice->refreshOnly) {
        FuzzFinding("a written notice does not read back");
    }
}
