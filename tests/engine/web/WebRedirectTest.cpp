// [Engine][Web] where redirects may lead: endpoints stay on their origin, pictures on their
// scheme and within three hops, and with the loopback-only switch a target is refused before its
// name is looked up. Two real servers on 127.0.0.1 are two origins.
#include <string>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/web/WebRedirect.h"
#include "tests/engine/web/WebTestWorld.h"

namespace {

using engine::WebRedirect;
using engine::WebRequest;
using engine::WebRequestKind;
using engine::WebResult;

// Sends real requests through two local servers that redirect wherever the address tells them to,
// and checks which hops are followed. The routes are the same on both servers, so a chain can
// bounce between them, and the landing page reports what arrived. The last test needs no server:
// it puts pairs of addresses straight to the policy function that names the reason for a refusal.
class WebRedirectTest : public webtest::WebWorldTest {
  protected:
    // The base class and the members are constructed before this body runs, so both servers exist
    // when the routes are added.
    WebRedirectTest() {
        // /to/<status>?url=<target> redirects there with that status.
        for (testsupport::LocalHttpServer* s : {&server, &other}) {
            auto redirect = [](const httplib::Request& req, httplib::Response& res) {
                res.set_redirect(req.get_param_value("url"), std::stoi(req.matches[1].str()));
            };
            s->Get(R"(/to/(\d+))", redirect);
            s->Post(R"(/to/(\d+))", redirect);
            // The echo shows what the redirect did to the request: after a 307 a POST arrives with
            // its body, after a 303 it arrives as a GET with none.
            auto land = [](const httplib::Request& req, httplib::Response& res) {
                res.set_content(req.method + " landed: " + req.body, "text/plain");
            };
            s->Get("/land", land);
            s->Post("/land", land);
        }
    }
    static std::string Via(const testsupport::LocalHttpServer& s, int status,
                           const std::string& target) {
        // The target is encoded because it may itself be a Via address with its own ?url=. Each
        // server decodes one layer, so a nested chain unwinds one hop at a time.
        return s.url("/to/" + std::to_string(status) +
                     "?url=" + httplib::detail::encode_query_param(target));
    }

    testsupport::LocalHttpServer other;  // another port: another origin
    // Set for as long as the fixture lives, so the tests here run with the loopback-only rule;
    // both servers are on loopback and stay reachable.
    webtest::ScopedEnv loopbackOnly{"ARROW_LOOPBACK_ONLY", "1"};
};

TEST_F(WebRedirectTest, EndpointsStayOnTheirOriginAndPicturesOnTheirScheme) {
    struct Case {
        const char* name;
        WebRequestKind kind;
        bool post;
        std::string url;
        WebResult expected;
        std::string text;  // the reply on success, a part of the error otherwise
    };
    const std::string body = "{\"batch\":[1,2]}";
    // Origins are compared by the host as written: localhost with the server's own port is still
    // another origin than 127.0.0.1. A relative target such as /land stays on the origin. Hops
    // count redirects, not requests: 301, 302, 307 and then /land is three hops in four requests,
    // and one more redirect is refused.
    const Case cases[] = {
        {"endpoint GET, another origin", WebRequestKind::Endpoint, false,
         Via(server, 302, other.url("/land")), WebResult::ConnectionError, "another origin"},
        {"endpoint POST 307, another origin", WebRequestKind::Endpoint, true,
         Via(server, 307, other.url("/land")), WebResult::ConnectionError, "another origin"},
        {"endpoint POST 308, another origin", WebRequestKind::Endpoint, true,
         Via(server, 308, other.url("/land")), WebResult::ConnectionError, "another origin"},
        {"endpoint POST 307, same origin", WebRequestKind::Endpoint, true,
         Via(server, 307, server.url("/land")), WebResult::Success, "POST landed: " + body},
        {"endpoint POST 303, same origin", WebRequestKind::Endpoint, true,
         Via(server, 303, "/land"), WebResult::Success, "GET landed: "},
        {"endpoint to localhost", WebRequestKind::Endpoint, false,
         Via(server, 302, "http://localhost:" + std::to_string(server.port()) + "/land"),
         WebResult::ConnectionError, "another origin"},
        {"picture, another host", WebRequestKind::Picture, false,
         Via(server, 302, other.url("/land")), WebResult::Success, "GET landed: "},
        {"picture, three hops", WebRequestKind::Picture, false,
         Via(server, 301, Via(other, 302, Via(server, 307, other.url("/land")))),
         WebResult::Success, "GET landed: "},
        {"picture, four hops", WebRequestKind::Picture, false,
         Via(server, 301, Via(other, 302, Via(server, 307, Via(other, 308, server.url("/land"))))),
         WebResult::ConnectionError, "more than 3 redirects"},
        {"picture to https", WebRequestKind::Picture, false,
         Via(server, 302, "https://127.0.0.1:" + std::to_string(other.port()) + "/land"),
         WebResult::ConnectionError, "another scheme"},
        {"picture to a file", WebRequestKind::Picture, false,
         Via(server, 302, "file:///etc/passwd"), WebResult::ConnectionError, "only http and https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps its list across the cases, and the picture cases do reach it, so only
        // growth within this case counts.
        const std::size_t otherBefore = other.received().size();
        auto req = c.post ? WebRequest::Post(c.url, body) : WebRequest::Get(c.url);
        req.SetKind(c.kind);
        // A new capture for each case keeps the warning count below to this case alone.
        engine::LogCapture log;
        req.Send();
        ASSERT_TRUE(Finish(req));
        EXPECT_EQ(req.result(), c.expected) << req.error();
        if (c.expected == WebResult::Success) {
            EXPECT_EQ(req.text(), c.text);
            continue;
        }
        EXPECT_NE(req.error().find(c.text), std::string::npos) << req.error();
        EXPECT_TRUE(req.text().empty());
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Web requests: Refused the redirect"), 1u);
        // Pictures are left out because their chain may rightly pass through the other server
        // before it is refused.
        if (c.kind == WebRequestKind::Endpoint) {
            EXPECT_EQ(other.received().size(), otherBefore) << "the other origin was asked";
        }
    }
    // The picture's four hops stopped before the fifth request: only the 307 and 303 landed here.
    EXPECT_EQ(server.requestCount("/land"), 2u);
}

TEST_F(WebRedirectTest, ARedirectToAnotherHostIsRefusedBeforeItsNameIsLookedUp) {
    // A name that no resolver knows: a lookup would fail as "Could not resolve host".
    for (WebRequestKind kind : {WebRequestKind::Picture, WebRequestKind::Endpoint}) {
        // The top-level name .invalid is reserved and never resolves, so the outcome does not
        // depend on the network.
        auto req = WebRequest::Get(Via(server, 302, "http://pictures.arrow-test.invalid/a.png"));
        req.SetKind(kind);
        engine::LogCapture log;
        req.Send();
        ASSERT_TRUE(Finish(req));
        EXPECT_EQ(req.result(), WebResult::ConnectionError);
        EXPECT_EQ(req.error().find("resolve"), std::string::npos) << req.error();
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Web requests: Refused the redirect"), 1u);
        // An endpoint is checked for the refusal alone, since a change of origin is already reason
        // enough; for a picture another host is allowed, so the loopback rule must be what stops
        // it.
        if (kind == WebRequestKind::Picture) {
            EXPECT_NE(req.error().find("not a loopback address, and ARROW_LOOPBACK_ONLY is set"),
                      std::string::npos)
                << req.error();
        }
    }
}

// Works on address text alone, without the fixture, its servers or its environment switch, so the
// made-up hosts are never contacted.
TEST(WebRedirectPolicyTest, SchemesHostsAndPorts) {
    struct Case {
        const char* from;
        const char* to;
        WebRequestKind kind;
        const char* refusal;  // "" when followed
    };
    // The order of the checks shows in the reasons: https to http is named first even where the
    // host differs too, and a change of scheme is named before a change of origin. Host case and
    // default ports do not matter, so A.TEST:443 under https equals a.test, while port 81 under
    // http is another origin. Path and query play no part.
    const Case cases[] = {
        {"https://a.test/x", "http://a.test/x", WebRequestKind::Endpoint,
         "never from https to http"},
        {"https://a.test/x", "http://b.test/x", WebRequestKind::Picture,
         "never from https to http"},
        {"http://a.test/x", "https://a.test/x", WebRequestKind::Endpoint, "another scheme"},
        {"http://a.test/x", "https://b.test/x", WebRequestKind::Picture, "another scheme"},
        {"https://a.test/x", "https://b.test/y", WebRequestKind::Picture, ""},
        {"https://a.test/x", "https://b.test/y", WebRequestKind::Endpoint, "another origin"},
        {"https://a.test/x", "https://A.TEST:443/y", WebRequestKind::Endpoint, ""},
        {"http://a.test/x", "http://a.test:80/y?z", WebRequestKind::Endpoint, ""},
        {"http://a.test/x", "http://a.test:81/y", WebRequestKind::Endpoint, "another origin"},
        {"http://a.test/x", "ftp://a.test/y", WebRequestKind::Picture,
         "only http and https are followed"},
        {"http://a.test/x", "not an address", WebRequestKind::Picture, "not a valid address"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebRedirect::Refusal(c.from, c.to, c.kind), c.refusal)
            << c.from << " -> " << c.to;
}

}  // namespace
