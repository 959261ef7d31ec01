#pragma once
// EPS and JFIF files from any platform bitmap: the PostScript text and the
// image samples go through a chain of encode filters whose last member
// collects the bytes; JPEG data comes from libjpeg fed row by row. Alpha is
// never written. Every function answers the complete file, or nothing when
// the compressor fails (an image over 65535 pixels a side, for one).
#include <cstdint>
#include <string>
#include <vector>

#include "app/io/HVNullEncodeFilter.h"

class BitmapImageRep;

namespace epsjpg {

// "%!PS-Adobe-3.0 EPSF-3.0", the creator and the bounding boxes.
void buildHeader(const BitmapImageRep& rep, HVNullEncodeFilter& filter, bool level2);
// Every row top first: grey one byte a pixel, RGB three, CMYK four.
void writeImageData(const BitmapImageRep& rep, HVNullEncodeFilter& filter);
// The JFIF stream of the bitmap into the filter; false when libjpeg failed.
bool writeJPGimageData(const BitmapImageRep& rep, HVNullEncodeFilter& filter, int quality);

std::vector<uint8_t> writeLevel1EPS(const BitmapImageRep& rep);
std::vector<uint8_t> writeEPSRunlength(const BitmapImageRep& rep, bool runLength);
std::vector<uint8_t> writeEPSJpgQFactor(const BitmapImageRep& rep, int quality);
std::vector<uint8_t> writeJFIFJpgQFactor(const BitmapImageRep& rep, int quality);
// The main file of a four-plate separation (no writer uses it).
void buildDCSHeader(const BitmapImageRep& rep, HVNullEncodeFilter& filter, const std::string& name);
std::vector<uint8_t> writeMainDCSNamed(const BitmapImageRep& rep, const std::string& name);

}  // namespace epsjpg
