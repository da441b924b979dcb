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
                  "https://***@collect.example:8443/v1/events?api_key=***&batch=***#***"},
             Case{"https://u:pw@shop.example/game#access_token=T0K&state=s",
                  "https://***@shop.example/game#access_token=***&state=***"},
             Case{"http://host/p#", "http://host/p#"},
             Case{"http://token@host/p", "http://***@host/p"},
             Case{"http://host?3f9a0c&x=&y", "http://host?***&x=***&***"},
             Case{"http://a:b@host", "http://***@host"},
             Case{"https://plain.example/privacy", "https://plain.example/privacy"},
             Case{"/srv/assets/RemoteConfig.json", "/srv/assets/RemoteConfig.json"},
             Case{"http://host/p?k=v\nforged", "http://host/p?k=***"},
             // Addresses curl's parser refuses are masked all the same.
             Case{"http://a@b:c@host/p", "http://***@host/p"},
             Case{"jar:file:///p/base.apk!/assets/a.json?sig=S1G",
                  "jar:file:///p/base.apk!/assets/a.json?sig=***"},
             Case{"see http://u:pw@host/?k=v", "see http://***@host/?k=***"},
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

TEST(Strings, EscapeControlEscapesLoneC1BytesAndBidirectionalControls) {
    struct Case {
        const char* text;
        const char* logged;
    };
    for (const Case& c : {
             // A lone 0x9B is CSI to an eight-bit terminal; 0x80..0x9F outside UTF-8 go.
             Case{"a\x9b"
                  "31mred",
                  "a\\x9b31mred"},
             Case{"\x80\x9f", "\\x80\\x9f"},
             // Other bytes that are not UTF-8 are no control: kept.
             Case{"latin \xe9t\xe9", "latin \xe9t\xe9"},
             // A continuation byte of a well-formed character is part of it.
             Case{"\xe2\x80\x9c"
                  "quoted\xe2\x80\x9d",
                  "\xe2\x80\x9c"
                  "quoted\xe2\x80\x9d"},
             Case{"file\xe2\x80\xaegnp.exe", "file\\xe2\\x80\\xaegnp.exe"},
             Case{"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
                  "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad"},
             Case{"\xe2\x81\xa6"
                  "x\xe2\x81\xa9",
                  "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
             Case{"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
             // Neighbours of the bidirectional controls stay.
             Case{"\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b", "\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b"},
             // An overlong form of a C1 control is not UTF-8: its bytes are not C1 either.
             Case{"\xc1\x9b", "\xc1\\x9b"},
         })
        EXPECT_EQ(engine::EscapeControl(c.text), c.logged) << c.text;
}

TEST(Strings, NumbersAreWrittenInTheShortestTextThatReadsBackAndReadWhole) {
    struct Case {
        double value;
        const char* asDouble;
        const char* asFloat;
    };
    const Case cases[] = {{10, "10", "10"},
                          {0.1, "0.1", "0.1"},
                          {1e20, "1e+20", "1e+20"},
                          {0.0001, "1e-04", "1e-04"},
                          {1234.5, "1234.5", "1234.5"},
                          {-2.5, "-2.5", "-2.5"},
                          {123456789, "123456789", "123456792"}};
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ShortestText(c.value), c.asDouble);
        EXPECT_EQ(engine::ShortestText(static_cast<float>(c.value)), c.asFloat);
    }
    EXPECT_EQ(engine::ParseFloat("1.5"), 1.5F);
    EXPECT_EQ(engine::ParseFloat("2e3"), 2000.0F);
    for (const char* bad : {"", "+1", " 2", "1.5x", "abc", "1e50", "0x10"})
        EXPECT_FALSE(engine::ParseFloat(bad)) << bad;
}

TEST(Log, EveryLineIsOneLineWhateverItQuotes) {
    engine::LogCapture log;
    engine::Log::Warning("value: x\n12:00:00.000 E forged\x1b]0;title\x07");
    ASSERT_EQ(log.messages().size(), 1U);
    EXPECT_EQ(log.messages()[0], "value: x\\n12:00:00.000 E forged\\x1b]0;title\\x07");
}

TEST(Log, AHiddenSecretIsMaskedWhereverItStandsAndInItsEscapedForm) {
    engine::LogCapture log;
    engine::Log::HideSecret("s3cr/t\"v4lue");
    engine::Log::HideSecret("abc");  // too short to hide: ordinary text stays
    engine::Log::Warning("reply {\"k\":\"s3cr/t\\\"v4lue\"} and s3cr/t\"v4lue again, abc");
    engine::Log::Error(engine::Log::WithoutSecrets("cut s3cr/t\"v4lue") + "...");
    engine::Log::ForgetSecretsForTests();
    ASSERT_EQ(log.messages().size(), 2U);
    EXPECT_EQ(log.messages()[0], "reply {\"k\":\"****\"} and **** again, abc");
    EXPECT_EQ(log.messages()[1], "cut ****...");
}

TEST(Log, LinesAndWorkWithABudgetAreBoundedAndSayHowMuchWasLeftOut) {
    engine::LogCapture log;
    engine::Log::Info(std::string(engine::Log::kMaxLineBytes + 100, 'x'));
    ASSERT_EQ(log.messages().size(), 1U);
    EXPECT_EQ(log.messages()[0],
              std::string(engine::Log::kMaxLineBytes, 'x') + " ... (100 more bytes not logged)");
    log.Clear();
    {
        engine::LogBudget budget("Catalogue", 1000, 100);
        // A cut never splits a character.
        engine::Log::Info(std::string(99, 'a') + "\xc3\xa9tail");
        for (int i = 0; i < 50; ++i)
            if (!engine::LogBudget::Skip())
                engine::Log::Info("game " + std::to_string(i) + std::string(55, '.'));
        {
            engine::LogBudget inner("Inner", 100000, 1000);
            engine::Log::Info("inner line");
        }
    }
    engine::Log::Info("after");
    std::vector<std::string> lines = log.messages();
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[0], std::string(99, 'a') + " ... (6 more bytes not logged)");
    size_t games = 0;
    for (const std::string& l : lines)
        games += l.starts_with("game ");
    EXPECT_GT(games, 10U);
    EXPECT_LT(games, 50U);
    EXPECT_EQ(lines[lines.size() - 2], "Catalogue: " + std::to_string(50 - games + 1) +
                                           " more lines were not logged (too much text)");
    EXPECT_EQ(lines.back(), "after");
}

}  // namespace
