/*
 * Fetches the cross-promotion catalogue and turns it into shared state in gameWLManager and
 * AdsIds. getAds posts the request from BuildRequest and passes the reply to getAdsRet, which has
 * getRMD split the JSON envelope and ParseWeaponsXml read the catalogue carried as text in its
 * data. A catalogue that parses is saved to the cache file, and then the display is asked to
 * download its pictures. Signatures are registered with the log before the text holding them is
 * logged, so the place of the HideSignaturesIn calls matters.
 */
#include "legacy/AdsWL.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/web/WebRequest.h"
#include "legacy/AdsIds.h"
#include "legacy/FileManager.h"
#include "legacy/GameR.h"
#include "legacy/WLTAds.h"
#include "platform/settings/Settings.h"

bool AdsWL::bTest = false;
// Starts at -1 and takes the rc of a reply; only 0 lets getAdsRet go on to the catalogue.
int AdsWL::ret = -1;
// The record of the latest reply. getRMD puts it here before filling it, so a broken reply also
// replaces the one before.
std::shared_ptr<RMD> AdsWL::rmd;
GameWLManager AdsWL::gameWLManager;
bool AdsWL::bUpdateImageToBtn = false;

// No picture a catalogue names may take the cached catalogue's name.
static const engine::OwnedFileName kOwnedCacheFile{AdsWL::kCacheFile};

namespace {

using engine::Trim;

constexpr int kMaxJsonDepth = 16;
// Used both to hide the signature and to read it, so that the two look for the same element.
const char* const kSignElement = "chartboostappsign";

// A decimal integer with optional sign and surrounding white space, in the int range.
std::optional<int> ParseInt(std::string_view text) {
    std::string_view t = Trim(text);
    // from_chars takes a minus but no plus, so a plus is removed first: " +12 " gives 12.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text has to be used up: "12x" and empty text give nothing, and so does 3000000000,
    // which from_chars reports as out of range.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<bool> ParseBool(std::string_view text) {
    std::string t = engine::ToLower(Trim(text));
    if (t == "true") return true;
    if (t == "false") return false;
    return std::nullopt;
}

// Concatenated text of every text node below `node`, in document order.
std::string InnerText(const pugi::xml_node& node) {
    struct Walker : pugi::xml_tree_walker {
        std::string text;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
            return true;
        }
    } walker;
    // traverse is not a const method, though this walker only reads; returning true from for_each
    // keeps it going to the end.
    const_cast<pugi::xml_node&>(node).traverse(walker);
    return walker.text;
}

std::string Masked(std::string_view secret) {
    return secret.empty() ? std::string("<empty>")
                          : "****(" + std::to_string(secret.size()) + " characters)";
}

std::string Escape(std::string_view text) {
    return engine::EscapeControl(text);
}

// The reply as JSON, or nothing (logged) when it is unreadable or past its limits.
std::optional<nlohmann::json> ParseReply(const std::string& text) {
    std::string error;
    auto reply = engine::ParseJson(text, "WL reply", error,
                                   {.maxBytes = AdsWL::kMaxReplyBytes, .maxDepth = kMaxJsonDepth});
    if (!reply) engine::Log::Error("AdsWL: " + Escape(error));
    return reply;
}

// Gives a number and a quoted number the same text: an rc sent as 0 or as "0" passes ParseInt
// alike.
std::string TextForm(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

using Log = void (*)(std::string_view);

// A position element: "x,y"; x may already be changed when y is bad (the element is left there).
void ReadPosition(const char* name, const std::string& text, engine::Vec2& pos) {
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    while (true) {
        size_t comma = rest.find(',');
        // Runs at least once, so parts[0] exists even for empty text. "10,20" gives two parts; in
        // "1,2,3" the third is not looked at.
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    std::optional<int> x = ParseInt(parts[0]);
    if (!x) {
        engine::Log::Error(std::string("AdsWL: ") + name + " is not x,y: " + Escape(text));
        return;
    }
    pos.x = static_cast<float>(*x);
    std::optional<int> y = parts.size() > 1 ? ParseInt(parts[1]) : std::nullopt;
    if (!y) {
        engine::Log::Error(std::string("AdsWL: ") + name + " is not x,y: " + Escape(text));
        return;
    }
    pos.y = static_cast<float>(*y);
    engine::Log::Info(std::string(name) + ":(" + std::to_string(*x) + ", " + std::to_string(*y) +
                      ")");
}

// One child of an "ad"; a bad value leaves the field as it was.
void ReadAdChild(const pugi::xml_node& child, GameWL& wl) {
    const std::string name = child.name();
    const std::string text = InnerText(child);
    auto bad = [&] {
        engine::Log::Error("AdsWL: ad " + name + " has a bad value: " + Escape(text));
    };
    // Every int is a value; only text that is no int (or lies past its range) is refused.
    auto readInt = [&](int& field) {
        std::optional<int> v = ParseInt(text);
        if (!v) return bad();
        field = *v;
        engine::Log::Info(name + ":" + std::to_string(*v));
    };
    auto readBool = [&](bool& field) {
        std::optional<bool> v = ParseBool(text);
        if (!v) return bad();
        field = *v;
        engine::Log::Info(name + ":" + (*v ? "True" : "False"));
    };
    // "package" may be a web page and "img" is one: either may carry a login or a key.
    auto readText = [&](std::string& field) {
        field = text;
        engine::Log::Info(name + ":" + engine::MaskAddress(text));
    };
    if (name == "adtype") {
        readInt(wl.adtype);
    } else if (name == "name") {
        readText(wl.name);
    } else if (name == "package") {
        readText(wl.package);
    } else if (name == "img") {
        readText(wl.img);
    } else if (name == "filename") {
        readText(wl.filename);
    } else if (name == "MenuShow") {
        readBool(wl.bMenuShow);
    } else if (name == "StoreShow") {
        readBool(wl.bStoreShow);
    } else if (name == "PlayShow") {
        readBool(wl.bPlayShow);
    } else if (name == "ExitShow") {
        readBool(wl.bExitShow);
    } else if (name == "showinterval") {
        readInt(wl.showinterval);
    } else if (name == "showcount") {
        readInt(wl.showcount);
    }
}

void ReadIdentifier(const std::string& element, const std::string& text, std::string& field,
                    bool secret) {
    // The field is replaced even by empty text. A secret is registered with the log before the
    // line that mentions it.
    field = std::string(Trim(text));
    if (secret) engine::Log::HideSecret(field);
    engine::Log::Info(element + ":" + (secret ? Masked(field) : Escape(field)));
}

}  // namespace

std::string WLLogText(std::string_view text, std::size_t maxChars) {
    HideSignaturesIn(text);
    // Masked before the cut: a cut through the signature would leave a part that is not it.
    std::string masked = engine::Log::WithoutSecrets(text);
    // Escaping follows the cut, so the cut cannot split an escape, and the result may be longer
    // than maxChars. With maxChars 400, a masked text of 1000 characters shows its first 400 and
    // then the count 1000.
    std::string out = Escape(masked.substr(0, std::min(masked.size(), maxChars)));
    if (masked.size() > maxChars) out += "... (" + std::to_string(masked.size()) + " characters)";
    return out;
}

// Finds signature elements by plain searching rather than parsing, since the text may be XML, the
// JSON around it or a broken piece of either, and gives the values to the log to hide. It has to
// run before the text is parsed or logged, as an error message may quote it.
void HideSignaturesIn(std::string_view text) {
    // A hostile reply may hold any number of them, of any length.
    static constexpr std::size_t kMaxSignatures = 8;
    static constexpr std::size_t kMaxSignatureChars = 1024;
    std::size_t found = 0;
    // found is shared by both scans below, so the limit of 8 holds for the text and its unescaped
    // form together.
    auto scan = [&found](std::string_view t) {
        const std::string open = std::string("<") + kSignElement;
        const std::string close = std::string("</") + kSignElement;
        for (size_t at = t.find(open); at != std::string_view::npos && found < kMaxSignatures;
             at = t.find(open, at + 1)) {
            size_t start = t.find('>', at + open.size());
            if (start == std::string_view::npos) return;
            ++start;
            // The value ends at the next markup or at the end of the JSON string; a reply cut
            // short ends inside it: what there is of it is hidden too.
            size_t end = t.find(close, start);
            std::string_view value = t.substr(start, end == t.npos ? t.npos : end - start);
            // 9 is the length of the CDATA opening. Without the end mark, npos - 9 is still far
            // past the end, so substr takes all that is left.
            if (value.starts_with("<![CDATA[")) value = value.substr(9, value.find("]]>") - 9);
            // In raw JSON the end tag may be written with an escaped slash, which the search for
            // close misses; the cut at the next angle bracket or quote then ends the value.
            value = Trim(value.substr(0, std::min(value.find_first_of("<\""), kMaxSignatureChars)));
            engine::Log::HideSecret(value);
            // Servers that escape "/" as well.
            if (value.find('/') != std::string_view::npos) {
                std::string slashed;
                for (char c : value)
                    slashed += c == '/' ? std::string("\\/") : std::string(1, c);
                engine::Log::HideSecret(slashed);
            }
            ++found;
        }
    };
    scan(text);
    // The catalogue travels as a JSON string, where "<" may be written "\u003c".
    scan(engine::UnescapeJsonLeniently(text));
}

std::string AdsWL::Server() {
    return platform::Settings::Instance().GetString("legacy_wl_server_url", "");
}

nlohmann::json AdsWL::BuildRequest() {
    auto* e = engine::Engine::currentOrNull();
    // Without a running engine the language is sent as Unknown, so the request can still be built.
    int language =
        static_cast<int>(e ? e->app().systemLanguage() : engine::SystemLanguage::Unknown);
    // AdsWLVersion carries the id now held in gameWLManager, which a catalogue's id element sets;
    // Language is the one value sent as a number.
    return nlohmann::json{
        {"ServerVersion", "1"},
        {"AppVersion", "1"},
        {"ApiLevel", "16"},
        {"PackageName", GameR::packageName},
        {"Language", language},
        {"Platform", "Android"},
        {"AdsWLVersion", std::to_string(gameWLManager.id)},
        {"Test", bTest ? "True" : "False"},
    };
}

engine::Routine AdsWL::getAds() {
    Reset2();
    const platform::Settings& settings = platform::Settings::Instance();
    // Set before BuildRequest, which reads it; the current flag is the fallback.
    bTest = settings.GetBool("legacy_wl_test", bTest);
    std::string server = Server();
    if (server.empty()) {
        engine::Log::Info(
            "AdsWL: no cross-promotion server is set (legacy_wl_server_url); the cached "
            "catalogue only");
        co_return;
    }
    if (!engine::IsHttpUrl(server)) {
        engine::Log::Error("AdsWL: legacy_wl_server_url is not an http(s) address; no request");
        co_return;
    }
    engine::WebRequest request = engine::WebRequest::Post(server, BuildRequest().dump(), "");
    request.SetTimeout(settings.GetDouble("legacy_wl_timeout_seconds", 15));
    request.SetMaxBodyBytes(kMaxReplyBytes);
    engine::WebResult result = co_await request.Send();
    if (result != engine::WebResult::Success) {
        engine::Log::Error("AdsWL: the catalogue request failed: " + Escape(request.error()));
        co_return;
    }
    getAdsRet(request.text());
}

std::shared_ptr<RMD> AdsWL::getRMD(const std::string& postRet) {
    auto record = std::make_shared<RMD>();
    rmd = record;
    // Before anything of it is logged, also the parser's error, which may quote it.
    HideSignaturesIn(postRet);
    engine::Log::Info("AdsWL: reply " + WLLogText(postRet, 400));
    std::optional<nlohmann::json> parsed = ParseReply(postRet);
    if (!parsed || !parsed->is_object()) return record;
    const nlohmann::json& reply = *parsed;
    // rc, msg and data are taken in this order, and the first one absent ends the reading with
    // what was stored so far. A reply with rc "0" and msg "ok" but no data gives code 0 and leaves
    // data as RMD starts it.
    auto rc = reply.find("rc");
    if (rc == reply.end()) return record;
    std::optional<int> code = ParseInt(TextForm(*rc));
    if (!code) return record;
    record->setRc(*code);
    auto msg = reply.find("msg");
    if (msg == reply.end()) return record;
    record->setMsg(TextForm(*msg));
    auto data = reply.find("data");
    if (data == reply.end()) return record;
    record->setData(*data);
    return record;
}

void AdsWL::getAdsRet(const std::string& postRet) {
    engine::LogBudget budget("AdsWL: the reply");
    std::shared_ptr<RMD> record = getRMD(postRet);
    engine::Log::Info("AdsWL: rc:" + std::to_string(record->rc) +
                      " msg:" + WLLogText(record->msg, 400) +
                      " data:" + WLLogText(TextForm(record->data), 400));
    ret = record->rc;
    if (record->rc != 0) return;
    if (!record->data.is_string()) {
        engine::Log::Error("AdsWL: the reply's data is not a catalogue text");
        return;
    }
    // A reference into record->data; the local shared_ptr keeps the record alive while it is used.
    const std::string& xml = record->data.get_ref<const std::string&>();
    // Parsed before it is saved, so a refused catalogue does not overwrite the cached one.
    if (!ParseWeaponsXml(xml)) return;
    std::string path = FileManager::PathForFile(kCacheFile);
    try {
        FileManager::SaveNativeFile(
            std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()), path);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("AdsWL: the catalogue was not cached: ") + e.what());
        // When the catalogue could not be saved, its pictures are not requested either.
        return;
    }
    if (WLTAds* display = WLTAds::wltAds.get()) display->DownloadImg();
}

// Returns false for a catalogue that is too large, is not XML, has another root than game or has
// an id that is not a number; other bad values are logged and passed over. Elements are stored as
// they are met, so those ahead of a bad id stay in effect.
bool AdsWL::ParseWeaponsXml(const std::string& xml) {
    // A value per line, but not a disk full of them.
    engine::LogBudget budget("AdsWL: the catalogue");
    HideSignaturesIn(xml);
    if (xml.size() > kMaxCatalogueBytes) {
        engine::Log::Error("AdsWL: the catalogue is larger than " +
                           std::to_string(kMaxCatalogueBytes) + " bytes");
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        engine::Log::Error(std::string("AdsWL: the catalogue is not XML: ") + parsed.description());
        return false;
    }
    pugi::xml_node game = doc.document_element();
    if (std::string_view(game.name()) != "game") {
        engine::Log::Error("AdsWL: the catalogue has no \"game\" root");
        return false;
    }
    for (pugi::xml_node node : game.children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string name = node.name();
        const std::string text = InnerText(node);
        if (name == "id") {
            std::optional<int> id = ParseInt(text);
            if (!id) {
                engine::Log::Error("AdsWL: the catalogue id is not a number: " + Escape(text));
                return false;
            }
            engine::Log::Info("id:" + std::to_string(*id));
            gameWLManager.id = *id;
        } else if (name == "admobbannerid") {
            ReadIdentifier(name, text, AdsIds::admobBannerId, false);
        } else if (name == "admobfullid") {
            ReadIdentifier(name, text, AdsIds::admobFullId, false);
        } else if (name == "unityid") {
            ReadIdentifier(name, text, AdsIds::videoAdsId, false);
        } else if (name == "chartboostappid") {
            ReadIdentifier(name, text, AdsIds::chartboostAppId, false);
        } else if (name == kSignElement) {
            ReadIdentifier(name, text, AdsIds::chartboostAppSign, true);
        } else if (name == "MenuShowPos") {
            ReadPosition("MenuShowPos", text, gameWLManager.menuShowPos);
        } else if (name == "StoreShowPos") {
            ReadPosition("StoreShowPos", text, gameWLManager.storeShowPos);
        } else if (name == "PlayShowPos") {
            ReadPosition("PlayShowPos", text, gameWLManager.playShowPos);
        } else if (name == "ExitShowPos") {
            ReadPosition("ExitShowPos", text, gameWLManager.exitShowPos);
        } else if (name == "ads") {
            std::size_t count = 0;
            for (pugi::xml_node ad : node.children("ad")) {
                // The first entry past the limit ends the loop; those before it are kept and the
                // catalogue still counts as read.
                if (++count > kMaxEntries) {
                    engine::Log::Error("AdsWL: entries after the first " +
                                       std::to_string(kMaxEntries) + " are skipped");
                    break;
                }
                // A fresh entry for each ad, so an absent or bad child leaves the default and not
                // the value of the ad before.
                GameWL wl;
                for (pugi::xml_node child : ad.children())
                    if (child.type() == pugi::node_element) ReadAdChild(child, wl);
                gameWLManager.addGameWL(std::move(wl));
            }
        }
    }
    return true;
}

// Puts back the starting values of the statics defined above. What a catalogue wrote into AdsIds
// stays.
void AdsWL::ResetForTests() {
    bTest = false;
    ret = -1;
    rmd = nullptr;
    gameWLManager = GameWLManager();
    bUpdateImageToBtn = false;
}
