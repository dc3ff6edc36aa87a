#include "device_backend_factory.h"

#include "device_access_help.h"
#include "linux_input_device.h"
#include "simulated_device.h"
#include "uinput_sink.h"

#include <cerrno>

namespace vexa {

namespace {

std::unique_ptr<DeviceBackend> makeLinuxBackend(const ServiceOptions& options, std::string& error)
{
    auto sink = std::make_unique<UinputSink>();
    int errorNumber = 0;
    if (!sink->open(options.uinputPath, error, errorNumber)) {
        if (errorNumber == ENOENT || errorNumber == ENODEV)
            error = options.uinputPath + " is missing (load the uinput kernel module: modprobe uinput)";
        else if (errorNumber == EACCES || errorNumber == EPERM)
            error = "no permission to write " + options.uinputPath + ", which plays the macros; " + DEVICE_ACCESS_HELP;
        return nullptr;
    }
    return LinuxInputDevice::create(
        std::move(sink), options.device, LinuxInputPaths { options.inputFolder, options.uinputPath }, error);
}

} // namespace

std::unique_ptr<DeviceBackend> makeDeviceBackend(const ServiceOptions& options, int64_t nowMs, std::string& warning)
{
    if (options.backend == "linux") {
        std::string error;
        if (std::unique_ptr<DeviceBackend> backend = makeLinuxBackend(options, error))
            return backend;
        warning = "the linux keyboard backend cannot start: " + error + ". Using the simulated keyboard.";
    }
    return std::make_unique<SimulatedDevice>(nowMs + options.connectDelayMs);
}

} // namespace vexa
