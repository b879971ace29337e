// Soft patches: IPS, BPS and UPS files that turn an image into a translation
// or a hack in memory, leaving the image's file as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PatchFormat { unknown, ips, bps, ups };

// The largest image a patch may make.
constexpr size_t largestPatchedImage = 16 * 1024 * 1024;

// The format by the patch's own magic bytes.
PatchFormat patchFormatOf(const std::vector<uint8_t>& patch);

// Applies the patch to the image. On failure the image is left as it was and
// `error` says why in a sentence for a message ("the patch is for another
// image ...").
bool applyPatch(const std::vector<uint8_t>& patch, std::vector<uint8_t>& image, std::string& error);
