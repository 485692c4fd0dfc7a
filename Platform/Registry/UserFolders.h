// The per-user folders of the suite, after the XDG base directory rules, and
// folder creation.
#pragma once

#include <sys/types.h>

#include <string>

// $XDG_CONFIG_HOME/PuppetVoice (default ~/.config/PuppetVoice).
std::string SuiteConfigFolder();
// $XDG_DATA_HOME/PuppetVoice (default ~/.local/share/PuppetVoice).
std::string SuiteDataFolder();

// The value of an environment variable, or "" when unset or empty.
std::string EnvironmentValue(const char* name);

// Makes `path` and any missing folders above it. True when it exists after.
bool MakeFolders(const std::string& path, mode_t mode);
