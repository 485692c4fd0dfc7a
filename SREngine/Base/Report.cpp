#include "Report.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Per thread: a failure belongs to the export that ran into it.
thread_local bool t_fatalReported = false;

int32_t WriteReport(const char* kind, const char* tag, int32_t code, const char* format,
                    va_list args) {
    char message[kReportMessageMax + 1];
    if (vsnprintf(message, sizeof message, format, args) < 0) {
        message[0] = '\0';
    }
    // Composed first, so that the whole line goes out in one write even when
    // several threads report at once.
    char line[sizeof message + 320];
    const int length = snprintf(line, sizeof line, "%s [%.255s %d] : %s\n", kind,
                                tag ? tag : "", code, message);
    if (length > 0) {
        fwrite(line, 1, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1,
               stderr);
        fflush(stderr);
    }
    return code;
}

}  // namespace

int32_t ReportError(const char* tag, int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteReport("Error", tag, code, format, args);
    va_end(args);
    return code;
}

int32_t ReportFatalError(const char* tag, int32_t code, const char* format, ...) {
    t_fatalReported = true;
    va_list args;
    va_start(args, format);
    WriteReport("FatalError", tag, code, format, args);
    va_end(args);
    return code;
}

void ClearFatalReport() { t_fatalReported = false; }

bool FatalReported() { return t_fatalReported; }
