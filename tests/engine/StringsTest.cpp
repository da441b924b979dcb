// [Engine][Strings] text fit for the log: escaped control characters and masked addresses.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Strings.h"

namespace {

TEST(Strings, MaskAddressHidesTheUserInformationAndEveryQueryValue) {
    struct Case {
        const char* url;
        const char* logged;
    };
    for (const Case& c : {
             Case{"https://ops:pa55@collect.example:8443/v1/events?api_key=K3Y&batch=5#part",
                  "https://***@collect.example:8443/v1/events?api_key=***&batch=***#part"},
             Case{"http://token@host/p", "http://***@host/p"},
             Case{"http://host?3f9a0c&x=&y", "http://host?***&x=***&***"},
             Case{"http://a:b@host", "http://***@host"},
             Case{"https://plain.example/privacy", "https://plain.example/privacy"},
             Case{"/srv/assets/RemoteConfig.json", "/srv/assets/RemoteConfig.json"},
             Case{"http://host/p?k=v\nforged", "http://host/p?k=***"},
         })
        EXPECT_EQ(engine::MaskAddress(c.url), c.logged) << c.url;
}

TEST(Strings, EscapeControlKeepsTextAndEscapesEveryControlCharacter) {
    EXPECT_EQ(engine::EscapeControl("plain 正在使用 text\\n"), "plain 正在使用 text\\n");
    EXPECT_EQ(engine::EscapeControl("a\nb\r\tc\x1b[31m\x7f\x01"),
              "a\\nb\\r\\tc\\x1b[31m\\x7f\\x01");
    EXPECT_EQ(engine::EscapeControl("csi \xc2\x9b"
                                    "31m, but \xc2\xa9 stays"),
              "csi \\xc2\\x9b31m, but \xc2\xa9 stays");
    EXPECT_EQ(engine::EscapeControl(std::string("nul\0end", 7)), "nul\\x00end");
}

TEST(Log, EveryLineIsOneLineWhateverItQuotes) {
    engine::LogCapture log;
    engine::Log::Warning("value: x\n12:00:00.000 E forged\x1b]0;title\x07");
    ASSERT_EQ(log.messages().size(), 1U);
    EXPECT_EQ(log.messages()[0], "value: x\\n12:00:00.000 E forged\\x1b]0;title\\x07");
}

}  // namespace
