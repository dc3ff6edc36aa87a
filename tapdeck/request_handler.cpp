#include "request_handler.h"

#include "core/config/config_model.h"
#include "core/device/service_frame.h"

namespace vexa {

namespace {

using Json = nlohmann::ordered_json;

std::string ok()
{
    return "{\"status\":\"ok\"}";
}

std::string error(std::string_view message)
{
    Json answer;
    answer["status"] = "error";
    answer["message"] = message;
    return answer.dump();
}

std::string_view textOf(std::span<const uint8_t> data)
{
    return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

/// The request as a JSON object; a discarded value when the text is no JSON object.
Json parseObject(std::string_view text)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!value.is_object())
        return Json(Json::value_t::discarded);
    return value;
}

bool isInteger(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer();
}

bool isOptionalInteger(const Json& object, const char* key)
{
    return !object.contains(key) || isInteger(object, key);
}

bool isIntegerArray(const Json& value)
{
    if (!value.is_array())
        return false;
    for (const Json& item : value) {
        if (!item.is_number_integer())
            return false;
    }
    return true;
}

/// An integer member within [low, high], or `fallback` when it is absent; nothing when it is
/// present but not such an integer.
std::optional<int64_t> integerMember(const Json& object, const char* key, int64_t low, int64_t high, int64_t fallback)
{
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    if (!found->is_number_integer())
        return std::nullopt;
    const int64_t value = found->get<int64_t>();
    if (found->is_number_unsigned() && found->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        return std::nullopt;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

RequestHandler::RequestHandler(DeviceBackend& device, std::function<int64_t()> clockMs)
    : m_device(device)
    , m_clockMs(std::move(clockMs))
{
    m_device.onKeyStruck = [this](uint32_t virtualKey) { keyStruck(virtualKey); };
}

RequestHandler::~RequestHandler()
{
    m_device.onKeyStruck = nullptr;
}

RequestHandler::Outcome RequestHandler::handle(uint16_t cmd, std::span<const uint8_t> data)
{
    switch (cmd) {
    case kCmdSubscribe:
        return { deviceEventText(), true };
    case kCmdAttach:
        m_attached = true;
        return { ok() };
    case kCmdDetach:
        m_attached = false;
        return { ok() };
    case kKmIoConfigFilter:
        return { taken(cmd, data, handleKeyFilter(data)) };
    case kCmdStat:
        return { handleStatistics(textOf(data)) };
    case kCmdLightEffect:
        return { taken(cmd, data, handleEffect(textOf(data))) };
    case kCmdLightKeys:
        return { taken(cmd, data, handleKeyColors(textOf(data))) };
    case kCmdControl:
        return { handleControl(textOf(data)) };
    default:
        return { error("unknown command") };
    }
}

std::string RequestHandler::taken(uint16_t cmd, std::span<const uint8_t> data, std::string answer)
{
    if (onSettingTaken && answer.starts_with("{\"status\":\"ok\""))
        onSettingTaken(cmd, data);
    return answer;
}

std::string RequestHandler::deviceEventText() const
{
    return m_device.isConnected() ? kDeviceConnectedEvent : kDeviceDisconnectedEvent;
}

void RequestHandler::keyStruck(uint32_t virtualKey)
{
    m_statistics.recordStrike(virtualKey, m_clockMs());
}

std::string RequestHandler::handleKeyFilter(std::span<const uint8_t> data)
{
    std::string why;
    // Decoded into scratch records first, so a payload that fails leaves the keys as they were.
    // The steps are only checked here; they stay in the kept payload until someone needs them.
    if (!decodeKeyFilterPayload(data, m_decodedKeys, &why, StepDecoding::CheckOnly))
        return error("key-filter payload rejected: " + why);
    std::swap(m_macroKeys, m_decodedKeys);
    m_keyFilterPayload.assign(data.begin(), data.end());
    m_device.applyMacroKeys(m_keyFilterPayload, m_macroKeys);
    return "{\"status\":\"ok\",\"macro_keys\":" + std::to_string(m_macroKeys.size()) + "}";
}

std::string RequestHandler::handleEffect(std::string_view text)
{
    Json request = parseObject(text);
    if (request.is_discarded())
        return error("effect request is no JSON object");
    for (const char* key : { "mode", "direction", "speed", "color" }) {
        if (!isInteger(request, key))
            return error(std::string("effect request needs an integer \"") + key + "\"");
    }
    if (!isOptionalInteger(request, "duration"))
        return error("\"duration\" is no integer");
    if (request.contains("custom_keys") && !isIntegerArray(request["custom_keys"]))
        return error("\"custom_keys\" is no list of integers");
    m_effect = std::move(request);
    m_device.applyEffect(std::string(text));
    return ok();
}

std::string RequestHandler::handleKeyColors(std::string_view text)
{
    Json request = parseObject(text);
    if (request.is_discarded())
        return error("per-key request is no JSON object");
    const auto keys = request.find("keys");
    const auto colors = request.find("colors");
    if (keys == request.end() || colors == request.end() || !isIntegerArray(*keys) || !isIntegerArray(*colors))
        return error("per-key request needs integer lists \"keys\" and \"colors\"");
    if (keys->size() != colors->size() || keys->size() > static_cast<size_t>(kLedCount))
        return error("\"keys\" and \"colors\" differ in length or are too long");
    if (!isOptionalInteger(request, "profile_id") || !isOptionalInteger(request, "mode"))
        return error("\"profile_id\" and \"mode\" must be integers");
    m_keyColors = std::move(request);
    m_device.applyKeyColors(std::string(text));
    return ok();
}

std::string RequestHandler::handleStatistics(std::string_view text)
{
    const Json request = parseObject(text);
    if (request.is_discarded())
        return error("statistics request is no JSON object");
    const auto command = request.find("command");
    if (command == request.end() || !command->is_string())
        return error("statistics request needs a \"command\"");
    const std::string& name = command->get_ref<const std::string&>();
    const int64_t now = m_clockMs();
    if (name == "start") {
        m_statistics.start(now);
        return ok();
    }
    if (name == "stop") {
        m_statistics.stop(now);
        return ok();
    }
    if (name == "get_realtime_stat")
        return m_statistics.realtimeAnswer(now);
    if (name == "get_history_stat") {
        const std::optional<int64_t> require = integerMember(request, "require_strikes", 0, 1, 1);
        if (!require)
            return error("\"require_strikes\" must be 0 or 1");
        return m_statistics.historyAnswer(now, *require == 1);
    }
    return error("unknown statistics command");
}

std::string RequestHandler::statusText() const
{
    Json status;
    status["device"] = m_device.isConnected() ? "connected" : "disconnected";
    status["backend"] = m_device.name();
    status["attached"] = m_attached;
    status["effect"] = m_effect;
    status["keys"] = m_keyColors;
    status["macro_plays"] = m_device.macroPlayCount();
    status["measuring"] = m_statistics.isRunning();
    std::string text = status.dump();
    // The macro keys are written by hand: a full payload has 104,000 steps, and building them
    // as JSON values would hold up the service's loop for a noticeable time.
    std::vector<MacroKeyRecord> keys;
    if (!m_keyFilterPayload.empty())
        decodeKeyFilterPayload(m_keyFilterPayload, keys, nullptr);
    text.pop_back(); // the closing brace
    text += ",\"macro_keys\":[";
    for (size_t k = 0; k < keys.size(); ++k) {
        const MacroKeyRecord& key = keys[k];
        if (k > 0)
            text += ',';
        text += "{\"position\":" + std::to_string(key.position) + ",\"virtual_key\":" + std::to_string(key.virtualKey)
            + ",\"steps\":[";
        for (size_t i = 0; i < key.steps.size(); ++i) {
            if (i > 0)
                text += ',';
            text += '[';
            text += std::to_string(key.steps[i].type);
            text += ',';
            text += std::to_string(key.steps[i].value);
            text += ']';
        }
        text += "]}";
    }
    text += "]}";
    return text;
}

std::string RequestHandler::handleControl(std::string_view text)
{
    const Json request = parseObject(text);
    if (request.is_discarded())
        return error("control request is no JSON object");
    const auto control = request.find("control");
    if (control == request.end() || !control->is_string())
        return error("control request needs a \"control\"");
    const std::string& name = control->get_ref<const std::string&>();
    if (name == "status")
        return statusText();
    if (name == "plug" || name == "unplug") {
        if (!m_device.simulatePresence(name == "plug"))
            return error("the " + m_device.name() + " keyboard cannot be plugged by command");
        return ok();
    }
    if (name == "strike") {
        const std::optional<int64_t> key = integerMember(request, "vk", 1, 255, 0);
        const std::optional<int64_t> count = integerMember(request, "count", 1, 1000000, 1);
        if (!key || *key == 0 || !count)
            return error("strike needs \"vk\" 1..255 and \"count\" 1..1000000");
        if (!m_device.simulateStrikes(static_cast<uint32_t>(*key), static_cast<uint32_t>(*count)))
            return error("the keyboard is not connected or takes no simulated strikes");
        return ok();
    }
    return error("unknown control command");
}

} // namespace vexa
