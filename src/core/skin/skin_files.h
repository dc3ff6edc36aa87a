#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

/// A parsed layout value "name,x,y,width,height,text,flag" of a skin file.
struct SkinEntry {
    std::string name; // at most 39 UTF-16 units
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0; // x + width
    int32_t bottom = 0; // y + height
    std::string text; // at most 99 UTF-16 units
    bool checked = false; // "TRUE" occurs after the first comma

    bool operator==(const SkinEntry&) const = default;
};

/// The value of section/key of a skin INI file; empty when the file, section or key is missing.
std::string readSkinValue(const std::string& file, std::string_view section, std::string_view key);

/// Parses a layout value; fields the value does not supply stay zero or empty. Longer names
/// and texts than the entry holds are cut, so every skin still loads.
SkinEntry parseSkinEntry(std::string_view value);

/// A picture name of a skin file as a path relative to the skin folder: skins written for another
/// system separate folders with "\", so "\" is taken as "/" ("pics\advance.bmp").
std::string skinPicturePath(std::string_view name);

/// Display string `index` of [KYE_STRING] in `programFolder` + "skins/skin_main.ini"; empty when
/// missing. Every call reads the file.
std::string getSkinString(const std::string& programFolder, int32_t index);

/// The face the skin's pictures are drawn in, which the window draws its captions in too: the
/// optional "Face" of [Screen] in `programFolder` + "skins/skin_main.ini"; empty when the skin
/// names none.
std::string skinFace(const std::string& programFolder);

} // namespace vexa
