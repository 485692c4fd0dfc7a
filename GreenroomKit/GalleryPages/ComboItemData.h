// The item data of the category and operator combo boxes: the shown text and
// its value (-1 for every category, else a category id). Made and freed by
// the combo's owner.
#pragma once

#include <cstdint>
#include <string>

struct ComboItemData {
    std::string text;
    int32_t value = -1;
};
