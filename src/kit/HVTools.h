#pragma once
// Small tools: the system version, whether a file reads as an image, bytes
// to hexadecimal text and back, and byte-size labels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kernel's version (uname release) as a three-digit number: 5.0 gives 500.
int NSVersion();
// The decoding NSVersion applies: the first three decimal digits from the
// first digit on, other characters between them skipped, ended early by
// white space; padded with zeros ("4.2.1" 421, "12" 120, no digits 0).
int HVVersionFromText(std::string_view text);

// YES when the path's extension is one of the image file types (exact
// comparison).
bool isFilterableToImage(const std::string& path);
// The image file types it compares with: by default those the platform's
// readers take (TIFF, every Qt image reader, EPS); the application replaces
// them once more image classes are registered.
std::vector<std::string> HVImageFileTypes();
void HVSetImageFileTypes(std::vector<std::string> types);

// Two lower-case hexadecimal digits per byte, high nibble first, then a NUL:
// `out` holds 2 × count + 1 characters.
void hexdump(const unsigned char* bytes, int count, char* out);
// Reads the NUL-terminated text in pairs of digits (0-9, a-f), one byte per
// pair, first digit the high nibble; a lone last digit is ignored and any
// other character ends the text. `out` holds strlen(text) / 2 bytes.
// Answers the number of bytes written.
int unhexdump(const char* text, unsigned char* out);

// A label for a memory size: the count divided by 1024 while it is above 800
// (up to TB), "bytes", "KB", "MB", "GB" or "TB", with three, two, one or no
// decimals below 1, 10, 100 and from 100 on; bytes always without decimals.
// 801 gives "0.782 KB", 1024 "1.00 KB".
std::string formattedBytesSize(uint32_t byteCount);
