#include "core/device/service_port.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa {
namespace {

TEST(ServicePort, ReadsThePortAfterTheKeyUpToCommaOrBrace)
{
    struct Case {
        std::string text;
        std::optional<int> port;
    };
    const Case cases[] = {
        { "{\"service_port\":41234,\"pid\":99}", 41234 },
        { "{\"pid\":99,\"service_port\":5}", 5 },
        { "{\"service_port\": 6000}", 6000 }, // a blank after the colon is skipped
        { "{\"service_port\" :6000}", std::nullopt }, // a blank before it hides the key
        { "{\"service_port\":6000", std::nullopt }, // neither end follows
        { "{\"service_port\":,}", std::nullopt },
        { "{\"service_port\":x1}", std::nullopt },
        { "{\"service_port\":123abc}", 123 }, // read as far as it is a number
        { "{}", std::nullopt },
        { std::string("{\0\"service_port\":80}", 20), std::nullopt }, // text ends at the first zero byte
        // Only TCP ports count; anything else reads as no port.
        { "{\"service_port\":0}", std::nullopt },
        { "{\"service_port\":-80}", std::nullopt },
        { "{\"service_port\":65535}", 65535 },
        { "{\"service_port\":65536}", std::nullopt },
        { "{\"service_port\":4294967377}", std::nullopt }, // would wrap to 81 in 32 bits
        { "{\"service_port\":99999999999999999999999}", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseServicePort(c.text), c.port) << c.text;
}

} // namespace
} // namespace vexa
