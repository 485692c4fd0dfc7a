// The sqlite3 tool's answer to one query on a database file, as a second
// opinion on what the gallery wrote.
#pragma once

#include <array>
#include <cstdio>
#include <string>

inline std::string Sql(const std::string& db, const std::string& query) {
    const std::string command = "sqlite3 '" + db + "' \"" + query + "\"";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer;
        while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
