// Reads a model folder as the trainer writes the model set's (binary phone
// set and triphones, WIS binary genones and states) back into a ModelSet,
// so that the committed set's other file forms can be written from it.
#pragma once

#include <string>

#include "ModelSet.h"

// False with a message in error when a file is missing or not of that form.
bool ReadModelFolder(const std::string& folder, ModelSet& out, std::string& error);
