#pragma once

#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include <gtest/gtest.h>

namespace vexa::test {

/// A fresh temporary folder with a "Macros/" folder inside, removed at the end of the test.
/// The per-user folders point into it, so nothing touches the real ones.
class MacroFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", m_root.folder().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_root.folder().c_str(), 1);
        std::filesystem::create_directory(m_root.file("Macros"));
        m_macroFolder = m_root.file("Macros") + "/";
    }

    const std::string& macroFolder() const { return m_macroFolder; }
    std::filesystem::path root() const { return m_root.folder(); }

    static void writeText(const std::filesystem::path& path, const std::string& text) { writeFile(path, text); }
    static std::string readText(const std::filesystem::path& path) { return readFile(path); }

private:
    TempDir m_root;
    std::string m_macroFolder;
};

/// The struct text of `bytes`: two uppercase hex digits per byte, then the byte sum modulo 256.
inline std::string structText(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    unsigned sum = 0;
    auto put = [&](uint8_t byte) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    };
    for (uint8_t byte : bytes) {
        put(byte);
        sum += byte;
    }
    put(static_cast<uint8_t>(sum));
    return text;
}

/// A macro file as a person or another program might have written it.
inline std::string macroFileText(const std::string& count, const std::string& eventsText)
{
    return "[Setting]\r\nMacroFilePath=somewhere\r\nCount=" + count + "\r\nMacroSetting_0=" + eventsText + "\r\n";
}

} // namespace vexa::test
