// The locale of a host that writes numbers with a decimal comma, taken as a
// Qt program takes its own: setlocale(LC_ALL, "") under LC_ALL set to it.
// scripts/install-deps.sh makes de_DE.UTF-8 where it can; a test without any
// such locale skips.
#pragma once

#include <locale.h>
#include <stdlib.h>

#include <cstring>
#include <string>

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* before = getenv("LC_ALL");
        hadLcAll_ = before != nullptr;
        if (hadLcAll_) lcAll_ = before;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"}) {
            setenv("LC_ALL", name, 1);
            if (setlocale(LC_ALL, "") != nullptr && strcmp(localeconv()->decimal_point, ",") == 0) {
                name_ = name;
                return;
            }
        }
        Restore();
    }
    ~DecimalCommaLocale() { Restore(); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // The locale in effect, or empty when none could be had.
    const std::string& Name() const { return name_; }

private:
    void Restore() {
        if (hadLcAll_) {
            setenv("LC_ALL", lcAll_.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
        setlocale(LC_ALL, "C");
    }

    bool hadLcAll_ = false;
    std::string lcAll_;
    std::string name_;
};
