// Reads a line of text from a picture of the screen: each candidate text is drawn in grey in the
// dialogs' font, and the picture reads as the candidate it matches best, if it matches well.
#pragma once

#include <string>
#include <vector>

#include "XPlayer.h"

// The candidate that the picture shows: the one most alike, when it is alike enough; "" when
// none is.
std::string ReadText(const SPGreyPicture& shown, const std::vector<std::string>& candidates);
