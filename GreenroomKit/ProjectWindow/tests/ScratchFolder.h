// A temporary folder of one test, removed with everything in it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/pv_projwin_XXXXXX";
        // mkdtemp writes the unique name into the array itself, so it cannot be a constant. On
        // failure root_ stays empty.
        if (mkdtemp(pattern)) root_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The error_code overload reports failures without throwing a filesystem error from the
        // destructor.
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};
