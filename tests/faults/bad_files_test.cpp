// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged files everywhere the program reads: config.ini, macro files, profile files, skin layout
// files and pictures (truncated, garbage, huge dimensions, a PNG bomb). The window is built and
// used without a crash, with bounded memory, and a configuration it cannot read gives the defaults.
#include "core/config/config_model.h"
#include "core/config/config_store.h"
#include "core/config/profile_file.h"
#include "core/config/safe_file.h"
#include "core/device/lighting_requests.h"
#include "faults/fault_support.h"
#include "support/answering_runner.h"
#include "support/random_bytes.h"
#include "support/temp_dir.h"
#include "system/device_session.h"
#include "ui/command.h"
#include "ui/main_skin.h"
#include "ui/main_window.h"
#include "ui/window_driver.h"

#include <QBuffer>
#include <QImage>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vexa {
namespace {

namespace fs = std::filesystem;

std::string truncated(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

uint32_t crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string bigEndian(uint32_t value)
{
    return { static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value) };
}

/// A PNG whose header claims 100000 x 100000 pixels, with no picture data behind it.
std::string hugeDimensionsPng()
{
    const std::string ihdr = "IHDR" + bigEndian(100000) + bigEndian(100000) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + ihdr + bigEndian(crc32(ihdr));
}

/// A small PNG that decodes into tens of megabytes: 6000 x 6000 zero pixels.
std::string pngBomb()
{
    QImage image(6000, 6000, QImage::Format_Grayscale8);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 9);
    return bytes.toStdString();
}

/// A program folder of its own: the program's files with the skin copied, to be damaged.
class FaultBadFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_programFolder = m_temp.folder() + "program/";
        m_dataFolder = m_temp.folder() + "Orvane Vexa/";
        fs::create_directories(m_programFolder);
        fs::copy(VEXA_PROGRAM_DIR "skins", m_programFolder + "skins", fs::copy_options::recursive);
        for (const char* name : { "config.ini", "macrolist.ini" })
            fs::copy_file(std::string(VEXA_PROGRAM_DIR) + name, m_programFolder + name);
        fs::create_directories(m_dataFolder + "Macros");
    }

    std::unique_ptr<MainWindow> openWindow()
    {
        MainWindow::Options options;
        options.programFolder = QString::fromStdString(m_programFolder);
        options.dataFolder = m_dataFolder;
        options.startService = false;
        auto window = std::make_unique<MainWindow>(std::move(options));
        window->initialize();
        window->show();
        return window;
    }

    /// Shows every page, paints, and makes the usual changes: a window that survives this is usable.
    void useWindow(MainWindow& window)
    {
        for (const Page page : { Page::Lighting, Page::Statistics, Page::Keys }) {
            window.showPage(page);
            window.grab();
        }
        window.runCommand(window.skin().lighting.presets[2]);
        if (!window.macroNames().empty())
            testing::dropOn(window.skin().keys.keyButtons[30], 200);
        window.session().applyProfile(Commit::No);
        QTest::qWait(0);
    }

    std::vector<fs::path> skinFiles(const std::vector<std::string>& extensions) const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_programFolder + "skins")) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file()
                && std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
                files.push_back(entry.path());
        }
        return files;
    }

    test::TempDir m_temp;
    std::string m_programFolder;
    std::string m_dataFolder;
};

TEST_F(FaultBadFiles, UnreadableConfigGivesTheDefaults)
{
    // What the window holds when config.ini has nothing to give: every value its default.
    ConfigData defaults;
    setInitialValues(defaults);
    loadConfig(m_temp.file("missing.ini"), defaults);
    validateConfig(defaults);
    const std::string original = test::readFile(std::string(VEXA_PROGRAM_DIR) + "config.ini");
    struct Case {
        const char* name;
        std::string bytes;
        bool givesDefaults;
    };
    const Case cases[] = {
        { "garbage", test::randomBytes(200000, 1), true },
        { "garbage in sections",
            "[Setting]\nProfile=zz\n[GROUP0]\nLedStyle=\xff\xfe\nKeyInfo1=0A0B\n" + test::randomBytes(500, 2), true },
        { "empty", "", true },
        { "truncated", truncated(original), false },
        { "only a BOM", "\xff\xfe", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(m_dataFolder + "config.ini", c.bytes);
        auto window = openWindow();
        const ConfigData& working = window->session().workingConfig();
        if (c.givesDefaults) {
            EXPECT_EQ(working.Profile, defaults.Profile);
            EXPECT_EQ(working.OSDEnabled, defaults.OSDEnabled);
            const ProfileData& got = currentProfile(working);
            const ProfileData& want = currentProfile(defaults);
            EXPECT_EQ(got.LedStyle, want.LedStyle);
            EXPECT_EQ(got.LedIntensity, want.LedIntensity);
            EXPECT_EQ(got.LedSpeed, want.LedSpeed);
            EXPECT_EQ(got.ColorIndex, want.ColorIndex);
            for (size_t k = 0; k < kKeyCount; ++k)
                EXPECT_NE(got.keys[k].ButtonFunc, kButtonFuncMacro) << "key " << k;
        }
        // Whatever was read lies in range: validating it again changes nothing.
        ConfigData validated = working;
        validateConfig(validated);
        EXPECT_EQ(currentProfile(validated).LedStyle, currentProfile(working).LedStyle);
        EXPECT_EQ(currentProfile(validated).LedSpeed, currentProfile(working).LedSpeed);
        useWindow(*window);
    }
}

TEST_F(FaultBadFiles, AConfigTooLargeToReadIsLeftAloneUntilTheCloseMayReplaceIt)
{
    // Repeated sections, far beyond any config.ini the program writes.
    std::string huge = "[Setting]\r\nProfile=0\r\n";
    while (huge.size() <= kMaxReadFileBytes)
        huge += "[GROUP0]\r\nLedStyle=5\r\nKeyColor1=255\r\n";
    const std::string config = configFileOf(m_dataFolder);
    test::writeFile(config, huge);
    const auto unchanged = [&] { return test::readFile(config) == huge; };

    for (const int answer : { QMessageBox::Discard, QMessageBox::Save }) {
        SCOPED_TRACE(answer == QMessageBox::Discard ? "kept" : "replaced");
        test::AnsweringRunner told(QMessageBox::Ok);
        setDialogRunner(&told);
        auto window = openWindow();
        testing::drainPosted();
        // The start tells, and the window holds the defaults.
        ASSERT_EQ(told.messages.size(), 1u);
        EXPECT_TRUE(told.messages[0].startsWith(
            QStringLiteral("Cannot read %1: it is larger than 32 MB").arg(QString::fromStdString(config))))
            << told.messages[0].toStdString();
        EXPECT_EQ(currentProfile(window->session().workingConfig()).LedStyle, 0);

        // What would save writes nothing into it, and says nothing: the file is held back.
        window->runCommand(window->skin().lighting.presets[2]);
        window->runCommand(window->skin().lighting.save);
        testing::drainPosted();
        EXPECT_EQ(told.messages.size(), 1u);
        EXPECT_TRUE(unchanged());

        // The close asks first; staying keeps the window.
        test::AnsweringRunner stay(QMessageBox::Cancel);
        setDialogRunner(&stay);
        window->runCommand(Command::SaveAndClose);
        EXPECT_FALSE(window->isEnded());
        EXPECT_EQ(stay.asked, 1);
        EXPECT_TRUE(unchanged());

        test::AnsweringRunner decided(answer);
        setDialogRunner(&decided);
        window->runCommand(Command::SaveAndClose);
        EXPECT_TRUE(window->isEnded());
        setDialogRunner(nullptr);
        if (answer == QMessageBox::Discard) {
            EXPECT_TRUE(unchanged());
            continue;
        }
        // A new file with the window's settings in place of the one that could not be read.
        auto saved = std::make_unique<ConfigData>();
        setInitialValues(*saved);
        EXPECT_FALSE(loadConfig(config, *saved).failed());
        EXPECT_EQ(currentProfile(*saved).ColorIndex, 2);
        EXPECT_LT(test::readFile(config).size(), 4'000'000u);
    }
}

TEST_F(FaultBadFiles, DamagedMacroAndProfileFilesAreReadWithoutHarm)
{
    const std::string macro
        = "[Macro]\nCount=3\nMacroSetting_0=1,65,0\nMacroSetting_1=5,100,0\nMacroSetting_2=2,65,0\n";
    test::writeFile(m_dataFolder + "Macros/a_garbage.ini", test::randomBytes(100000, 3));
    test::writeFile(m_dataFolder + "Macros/b_truncated.ini", truncated(macro));
    test::writeFile(m_dataFolder + "Macros/c_huge_count.ini", "[Macro]\nCount=2147483647\nMacroSetting_0=1,65,0\n");
    test::writeFile(m_dataFolder + "Macros/d_negative.ini", "[Macro]\nCount=-5\nMacroSetting_-1=9,-1,-1\n");
    auto window = openWindow();
    ASSERT_EQ(window->macroNames().size(), 4u);
    for (int m = 0; m < 4; ++m)
        testing::dropOn(window->skin().keys.keyButtons[40 + m], 200 + m);
    useWindow(*window);

    // Profile files: a damaged one leaves what it cannot read as it was.
    const std::string good = m_temp.file("good.prf");
    ASSERT_TRUE(writeProfileFile(good, currentProfile(window->session().workingConfig())));
    for (const std::string& bytes : { test::randomBytes(300000, 4), truncated(test::readFile(good)), std::string() }) {
        const std::string path = m_temp.file("bad.prf");
        test::writeFile(path, bytes);
        ProfileData profile = currentProfile(window->session().workingConfig());
        readProfileFile(path, profile);
        // The requests made from whatever was read are well-formed.
        EXPECT_EQ(lightingEffectRequest(lightingSettingsOf(profile), Commit::No).front(), '{');
    }
}

TEST_F(FaultBadFiles, DamagedSkinFilesAndPicturesBuildAUsableWindowWithBoundedMemory)
{
    const std::vector<fs::path> pictures = skinFiles({ ".bmp", ".png", ".jpg", ".gif" });
    const std::vector<fs::path> layouts = skinFiles({ ".ini" });
    ASSERT_FALSE(pictures.empty());
    ASSERT_FALSE(layouts.empty());
    std::map<fs::path, std::string> originals;
    for (const auto& path : pictures)
        originals[path] = test::readFile(path.string());
    for (const auto& path : layouts)
        originals[path] = test::readFile(path.string());

    const std::string bomb = pngBomb();
    ASSERT_LT(bomb.size(), 200000u);
    struct Case {
        const char* name;
        std::function<std::string(const fs::path&)> picture;
        std::function<std::string(const fs::path&)> layout;
    };
    const auto same = [&](const fs::path& path) { return originals[path]; };
    const Case cases[] = {
        { "truncated pictures", [&](const fs::path& p) { return truncated(originals[p]); }, same },
        { "garbage pictures", [&](const fs::path& p) { return test::randomBytes(originals[p].size() / 4 + 10, 5); },
            same },
        { "huge dimensions", [](const fs::path&) { return hugeDimensionsPng(); }, same },
        { "PNG bombs", [&](const fs::path&) { return bomb; }, same },
        { "garbage layouts", same, [](const fs::path&) { return test::randomBytes(20000, 6); } },
        { "truncated layouts", same, [&](const fs::path& p) { return truncated(originals[p]); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& path : pictures)
            test::writeFile(path.string(), c.picture(path));
        for (const auto& path : layouts)
            test::writeFile(path.string(), c.layout(path));
        const int64_t before = test::residentKb();
        {
            auto window = openWindow();
            useWindow(*window);
            // Every picture decoded at its claimed size would take gigabytes.
            if (!test::kAddressSanitized) {
                EXPECT_LT(test::residentKb() - before, 1024 * 1024);
            }
        }
    }
}

} // namespace
} // namespace vexa
