// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the INI engine as a file: reads must not crash and must agree
// inside and outside a batch; a write must read back and leave other values alone.
#include "core/config/ini_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed: %s\n", #condition);                                                    \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

std::string g_folder;

void removeFolder()
{
    ::rmdir(g_folder.c_str());
}

// A private folder on a memory file system when there is one, so that flushing costs nothing.
const std::string& folder()
{
    if (g_folder.empty()) {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz_ini-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        g_folder = pattern;
        std::atexit(removeFolder);
    }
    return g_folder;
}

void writeBytes(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::string readBytes(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return bytes;
}

struct Name {
    std::string section;
    std::string key;
};

// Names taken from the input, so that the reads often hit: the first header's text and the text
// before the first "=" of a line, each up to the end of its line.
std::vector<Name> namesFrom(std::string_view input)
{
    std::vector<Name> names { { "S", "a" }, { "", "" } };
    std::string section;
    std::string key;
    size_t start = 0;
    while (start < input.size() && (section.empty() || key.empty())) {
        size_t end = input.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, std::min<size_t>(end - start, 200));
        const size_t open = line.find('[');
        if (section.empty() && open != std::string_view::npos)
            section = line.substr(open + 1, line.find(']', open) - open - 1);
        const size_t equals = line.find('=');
        if (key.empty() && equals != std::string_view::npos && open == std::string_view::npos)
            key = line.substr(0, equals);
        start = end + 1;
    }
    names.push_back({ section, key });
    return names;
}

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    a = trimSpaces(a);
    b = trimSpaces(b);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = folder() + "/fuzz.ini";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    writeBytes(path, input);
    const std::vector<Name> names = namesFrom(input);

    vexa::IniFile ini(path);
    std::vector<std::string> texts;
    for (const Name& name : names) {
        texts.push_back(ini.readString(name.section, name.key, "\x01"));
        const int32_t number = ini.readInt(name.section, name.key, -7);
        std::vector<uint8_t> small(4, 0xEE);
        const bool smallRead = ini.readStruct(name.section, name.key, small);
        const size_t guess = texts.back().size() >= 2 ? texts.back().size() / 2 - 1 : 0;
        std::vector<uint8_t> sized(guess);
        ini.readStruct(name.section, name.key, sized);

        // The batch reads through its own index of the file: the same answers.
        vexa::IniWriteBatch batch(ini);
        FUZZ_CHECK(ini.readString(name.section, name.key, "\x01") == texts.back());
        FUZZ_CHECK(ini.readInt(name.section, name.key, -7) == number);
        std::vector<uint8_t> again(4, 0xEE);
        FUZZ_CHECK(ini.readStruct(name.section, name.key, again) == smallRead && again == small);
        FUZZ_CHECK(batch.close());
    }

    // A write reads back and changes no other value.
    const Name& target = names.back();
    const std::string before = readBytes(path);
    const std::string value = "v" + std::to_string(size);
    if (ini.writeString(target.section, target.key, value)) {
        FUZZ_CHECK(ini.readString(target.section, target.key, "") == value);
        for (size_t i = 0; i < names.size(); ++i) {
            if (!sameName(names[i].section, target.section) || !sameName(names[i].key, target.key))
                FUZZ_CHECK(ini.readString(names[i].section, names[i].key, "\x01") == texts[i]);
        }
        const std::vector<uint8_t> bytes(data, data + std::min<size_t>(size, 64));
        FUZZ_CHECK(ini.writeStruct(target.section, target.key, bytes));
        std::vector<uint8_t> back(bytes.size());
        FUZZ_CHECK(ini.readStruct(target.section, target.key, back) && back == bytes);
    } else {
        FUZZ_CHECK(readBytes(path) == before);
    }
    ::unlink(path.c_str());
    return 0;
}
