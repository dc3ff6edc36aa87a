// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the service of a systemd unit file the way a user manager of systemd 252 starts it, for
// tests on machines that have no user manager (containers, CI): the unit's Environment=, then
// its sandbox (umask, keyring, user namespace, capability bounding set, no_new_privs and the
// seccomp filters of its SystemCallFilter=, RestrictAddressFamilies=, MemoryDenyWriteExecute=,
// LockPersonality=, RestrictRealtime=, RestrictSUIDSGID= and RestrictNamespaces=), then its
// ExecStart= in place of this process. A setting of [Service] it does not know ends it with 111,
// so that the unit cannot gain a restriction that the tests do not apply.
//   vexa-unit-sandbox UNIT_FILE [ARGUMENT...]      (the arguments follow those of ExecStart=)

#include "core/config/unit_file.h"

#include <seccomp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSetupFailed = 111;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "vexa-unit-sandbox: %s\n", message.c_str());
    std::exit(kSetupFailed);
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// The words of a value, split at blanks, with double quotes taken off.
std::vector<std::string> words(const std::string& value)
{
    std::vector<std::string> result;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : value) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                result.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        result.push_back(word);
    return result;
}

/// The [Service] settings of the unit file, in order.
std::vector<vexa::UnitSetting> serviceSettings(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        fail("cannot read " + path);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    return vexa::unitFileSection(text, "Service");
}

bool yes(const std::string& value)
{
    return value == "yes" || value == "true" || value == "on" || value == "1";
}

/// The system call groups as this machine's systemd defines them (`systemd-analyze syscall-filter`).
std::map<std::string, std::vector<std::string>> syscallGroups()
{
    FILE* pipe = popen("systemd-analyze syscall-filter 2>/dev/null", "r");
    if (!pipe)
        fail("cannot run systemd-analyze");
    std::map<std::string, std::vector<std::string>> groups;
    std::string group;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        const std::string line(buffer);
        const std::string item = trimmed(line.substr(0, line.find('\n')));
        if (item.empty() || item[0] == '#')
            continue;
        if (line[0] == '@')
            group = item;
        else if (!group.empty())
            groups[group].push_back(item);
    }
    if (pclose(pipe) != 0 || groups.empty())
        fail("systemd-analyze syscall-filter gave no system call groups (the systemd package installs it)");
    return groups;
}

void expand(
    const std::map<std::string, std::vector<std::string>>& groups, const std::string& name, std::set<std::string>& into)
{
    if (name[0] != '@') {
        into.insert(name);
        return;
    }
    const auto found = groups.find(name);
    if (found == groups.end())
        fail("unknown system call group " + name);
    for (const std::string& member : found->second)
        expand(groups, member, into);
}

/// A condition on argument `index` of a call: for SCMP_CMP_MASKED_EQ, (argument & `a`) == `b`.
scmp_arg_cmp argument(unsigned index, scmp_compare compare, scmp_datum_t a, scmp_datum_t b = 0)
{
    return scmp_arg_cmp { index, compare, a, b };
}

/// A seccomp filter that is loaded when it goes out of scope; the kernel applies every loaded
/// filter and the strictest answer wins, as with the separate filters systemd loads.
class Filter {
public:
    explicit Filter(uint32_t defaultAction)
        : m_context(seccomp_init(defaultAction))
    {
        if (!m_context)
            fail("seccomp_init failed");
        seccomp_attr_set(m_context, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
    }
    ~Filter()
    {
        const int result = seccomp_load(m_context);
        seccomp_release(m_context);
        if (result != 0)
            fail(std::string("seccomp_load failed: ") + std::strerror(-result));
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    /// A rule for `name`; a call this architecture does not have is skipped, as systemd does.
    template <typename... Conditions> void add(uint32_t action, const char* name, Conditions... conditions)
    {
        const int number = seccomp_syscall_resolve_name(name);
        if (number == __NR_SCMP_ERROR)
            return;
        const int result
            = seccomp_rule_add(m_context, action, number, static_cast<unsigned>(sizeof...(conditions)), conditions...);
        if (result != 0 && result != -EDOM && result != -EOPNOTSUPP)
            fail(std::string("cannot add the rule for ") + name + ": " + std::strerror(-result));
    }

private:
    scmp_filter_ctx m_context;
};

int errnoNamed(const std::string& name)
{
    static const std::map<std::string, int> known { { "EPERM", EPERM }, { "EACCES", EACCES }, { "ENOSYS", ENOSYS } };
    const auto found = known.find(name);
    if (found == known.end())
        fail("SystemCallErrorNumber=" + name + " is not known here");
    return found->second;
}

int addressFamilyNamed(const std::string& name)
{
    static const std::map<std::string, int> known {
        { "AF_UNIX", AF_UNIX },
        { "AF_INET", AF_INET },
        { "AF_INET6", AF_INET6 },
        { "AF_NETLINK", AF_NETLINK },
        { "AF_PACKET", AF_PACKET },
    };
    const auto found = known.find(name);
    if (found == known.end())
        fail("address family " + name + " is not known here");
    return found->second;
}

void writeFile(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        fail("cannot write " + path + ": " + std::strerror(errno));
    close(fd);
}

void enterOwnUserNamespace()
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER) != 0)
        fail(std::string("cannot create a user namespace: ") + std::strerror(errno));
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n");
    writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
}

void dropBoundingSet()
{
    std::ifstream lastFile("/proc/sys/kernel/cap_last_cap");
    int last = 40;
    lastFile >> last;
    for (int capability = 0; capability <= last; ++capability) {
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && prctl(PR_CAPBSET_READ, capability, 0, 0, 0) > 0)
            fail(std::string("cannot drop a capability from the bounding set: ") + std::strerror(errno));
    }
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
}

void restrictAddressFamilies(const std::vector<std::string>& names)
{
    std::set<int> allowed;
    for (const std::string& name : names)
        allowed.insert(addressFamilyNamed(name));
    Filter filter(SCMP_ACT_ALLOW);
    for (scmp_datum_t family = 0; family < AF_MAX; ++family) {
        if (!allowed.count(static_cast<int>(family)))
            filter.add(SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket", argument(0, SCMP_CMP_EQ, family));
    }
    filter.add(SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket", argument(0, SCMP_CMP_GE, AF_MAX));
}

void denyWritableExecutableMemory()
{
    Filter filter(SCMP_ACT_ALLOW);
    filter.add(
        SCMP_ACT_ERRNO(EPERM), "mmap", argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC | PROT_WRITE, PROT_EXEC | PROT_WRITE));
    filter.add(SCMP_ACT_ERRNO(EPERM), "mprotect", argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC));
    filter.add(SCMP_ACT_ERRNO(EPERM), "pkey_mprotect", argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC));
    filter.add(SCMP_ACT_ERRNO(EPERM), "shmat", argument(2, SCMP_CMP_MASKED_EQ, SHM_EXEC, SHM_EXEC));
}

void lockPersonality()
{
    const int current = personality(0xffffffff);
    Filter filter(SCMP_ACT_ALLOW);
    filter.add(SCMP_ACT_ERRNO(EPERM), "personality", argument(0, SCMP_CMP_NE, static_cast<scmp_datum_t>(current)));
}

void restrictRealtime()
{
    Filter filter(SCMP_ACT_ALLOW);
    constexpr scmp_datum_t kDeadline = 6; // SCHED_DEADLINE, which the C library's headers do not name
    constexpr scmp_datum_t kResetOnFork = SCHED_RESET_ON_FORK;
    for (const scmp_datum_t policy : { scmp_datum_t { SCHED_FIFO }, scmp_datum_t { SCHED_RR }, kDeadline }) {
        filter.add(SCMP_ACT_ERRNO(EPERM), "sched_setscheduler", argument(1, SCMP_CMP_EQ, policy));
        filter.add(SCMP_ACT_ERRNO(EPERM), "sched_setscheduler", argument(1, SCMP_CMP_EQ, policy | kResetOnFork));
    }
    filter.add(SCMP_ACT_ERRNO(EPERM), "sched_setscheduler", argument(1, SCMP_CMP_GT, SCHED_IDLE | kResetOnFork));
}

void restrictSetIdFiles()
{
    Filter filter(SCMP_ACT_ALLOW);
    for (const scmp_datum_t bit : { static_cast<scmp_datum_t>(S_ISUID), static_cast<scmp_datum_t>(S_ISGID) }) {
        filter.add(SCMP_ACT_ERRNO(EPERM), "chmod", argument(1, SCMP_CMP_MASKED_EQ, bit, bit));
        filter.add(SCMP_ACT_ERRNO(EPERM), "fchmod", argument(1, SCMP_CMP_MASKED_EQ, bit, bit));
        filter.add(SCMP_ACT_ERRNO(EPERM), "fchmodat", argument(2, SCMP_CMP_MASKED_EQ, bit, bit));
        filter.add(SCMP_ACT_ERRNO(EPERM), "creat", argument(1, SCMP_CMP_MASKED_EQ, bit, bit));
        filter.add(SCMP_ACT_ERRNO(EPERM), "mknod", argument(1, SCMP_CMP_MASKED_EQ, bit, bit));
        filter.add(SCMP_ACT_ERRNO(EPERM), "mknodat", argument(2, SCMP_CMP_MASKED_EQ, bit, bit));
        filter.add(SCMP_ACT_ERRNO(EPERM), "open", argument(1, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT),
            argument(2, SCMP_CMP_MASKED_EQ, bit, bit));
        filter.add(SCMP_ACT_ERRNO(EPERM), "openat", argument(2, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT),
            argument(3, SCMP_CMP_MASKED_EQ, bit, bit));
    }
    filter.add(SCMP_ACT_ERRNO(ENOSYS), "openat2"); // its mode lies in a struct the filter cannot read
}

void restrictNamespaces()
{
    Filter filter(SCMP_ACT_ALLOW);
    for (const scmp_datum_t flag :
        { CLONE_NEWNS, CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC, CLONE_NEWUSER, CLONE_NEWPID, CLONE_NEWNET }) {
        filter.add(SCMP_ACT_ERRNO(EPERM), "unshare", argument(0, SCMP_CMP_MASKED_EQ, flag, flag));
        filter.add(SCMP_ACT_ERRNO(EPERM), "clone", argument(0, SCMP_CMP_MASKED_EQ, flag, flag));
    }
    filter.add(SCMP_ACT_ERRNO(EPERM), "setns");
    filter.add(SCMP_ACT_ERRNO(ENOSYS), "clone3"); // its flags lie in a struct; the C library falls back to clone
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: vexa-unit-sandbox UNIT_FILE [ARGUMENT...]");
    std::vector<std::string> command;
    bool allowListSet = false;
    std::vector<std::string> families;
    int errorNumber = 0;
    bool noNewPrivileges = false, privateUsers = false, emptyBoundingSet = false, privateKeyring = false,
         lockedPersonality = false, memoryNotWritableAndExecutable = false, noRealtime = false, noSetId = false,
         noNamespaces = false, nativeOnly = false;
    mode_t mask = 0022;
    const std::map<std::string, std::vector<std::string>> groups = syscallGroups();
    std::set<std::string> allowed;

    // Settings that start and supervise the service, not restrict it.
    const std::set<std::string> notSandbox { "Type", "Restart", "RestartSec" };
    for (const auto& [key, value] : serviceSettings(argv[1])) {
        if (notSandbox.count(key))
            continue;
        if (key == "ExecStart") {
            command = words(value);
            if (!command.empty())
                command[0].erase(0, command[0].find_first_not_of("-@:+!"));
        } else if (key == "Environment") {
            for (const std::string& assignment : words(value))
                putenv(strdup(assignment.c_str()));
        } else if (key == "UMask") {
            mask = static_cast<mode_t>(std::strtoul(value.c_str(), nullptr, 8));
        } else if (key == "NoNewPrivileges") {
            noNewPrivileges = yes(value);
        } else if (key == "PrivateUsers") {
            privateUsers = yes(value);
        } else if (key == "CapabilityBoundingSet") {
            if (!value.empty())
                fail("only an empty CapabilityBoundingSet= is applied here");
            emptyBoundingSet = true;
        } else if (key == "KeyringMode") {
            privateKeyring = value == "private";
        } else if (key == "LockPersonality") {
            lockedPersonality = yes(value);
        } else if (key == "MemoryDenyWriteExecute") {
            memoryNotWritableAndExecutable = yes(value);
        } else if (key == "RestrictRealtime") {
            noRealtime = yes(value);
        } else if (key == "RestrictSUIDSGID") {
            noSetId = yes(value);
        } else if (key == "RestrictNamespaces") {
            if (!yes(value))
                fail("only RestrictNamespaces=yes is applied here");
            noNamespaces = true;
        } else if (key == "RestrictAddressFamilies") {
            if (!value.empty() && value[0] == '~')
                fail("only an allow list of address families is applied here");
            families = words(value);
        } else if (key == "SystemCallArchitectures") {
            if (value != "native")
                fail("only SystemCallArchitectures=native is applied here");
            nativeOnly = true;
        } else if (key == "SystemCallFilter") {
            // The first list is what is allowed; a later "~" list takes calls out of it.
            const bool deny = !value.empty() && value[0] == '~';
            std::set<std::string> named;
            for (const std::string& name : words(deny ? value.substr(1) : value))
                expand(groups, name, named);
            if (!deny) {
                allowListSet = true;
                allowed.insert(named.begin(), named.end());
            } else if (!allowListSet) {
                fail("only an allow list, narrowed by later ~ lists, is applied here");
            } else {
                for (const std::string& name : named)
                    allowed.erase(name);
            }
        } else if (key == "SystemCallErrorNumber") {
            errorNumber = errnoNamed(value);
        } else {
            fail(key + "= is not applied here; teach vexa-unit-sandbox to apply it");
        }
    }
    if (command.empty())
        fail("the unit has no ExecStart=");
    command.insert(command.end(), argv + 2, argv + argc);
    if (allowListSet && !nativeOnly)
        fail("a system call filter without SystemCallArchitectures=native is not applied here");

    umask(mask);
    // Like systemd, a kernel or container without keyrings for this user is no failure.
    if (privateKeyring && syscall(SYS_keyctl, 1 /* KEYCTL_JOIN_SESSION_KEYRING */, nullptr) < 0 && errno != ENOSYS
        && errno != EPERM && errno != EACCES && errno != EDQUOT)
        fail(std::string("cannot join a new session keyring: ") + std::strerror(errno));
    if (privateUsers)
        enterOwnUserNamespace();
    if (emptyBoundingSet)
        dropBoundingSet();
    // The filters need no_new_privs without privileges; the unit asks for it anyway.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !noNewPrivileges)
        fail("the unit must set NoNewPrivileges=yes, as its filters need it");
    if (!families.empty())
        restrictAddressFamilies(families);
    if (memoryNotWritableAndExecutable)
        denyWritableExecutableMemory();
    if (lockedPersonality)
        lockPersonality();
    if (noRealtime)
        restrictRealtime();
    if (noSetId)
        restrictSetIdFiles();
    if (noNamespaces)
        restrictNamespaces();
    if (allowListSet) {
        // Without SystemCallErrorNumber= systemd kills the service on a call outside the list.
        Filter filter(errorNumber ? SCMP_ACT_ERRNO(errorNumber) : SCMP_ACT_KILL_PROCESS);
        for (const std::string& name : allowed)
            filter.add(SCMP_ACT_ALLOW, name.c_str());
    }

    std::vector<char*> arguments;
    for (std::string& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    fail("cannot run " + command[0] + ": " + std::strerror(errno));
}
