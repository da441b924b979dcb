// The cross-promotion ("WL") client: posts the catalogue request to the operator's server, reads
// the JSON reply, parses the XML catalogue it carries into `gameWLManager` and `AdsIds`, caches
// the catalogue text as "WL.wat" and starts the picture downloads (WLTAds). All state is static
// and main-thread only.
//
// Settings (platform/settings):
//   legacy_wl_server_url        address of the service, path "/Haldo/HaldoWL"; empty (the
//                               default): no request, the cached catalogue only
//   legacy_wl_timeout_seconds   whole-request time-out of the request and of each picture  15
//   legacy_wl_test              sent as "Test"                                          false
//
// Limits: a reply of at most 1 MiB, a catalogue of at most 256 KiB and 200 "ad" entries (more
// are skipped); numbers out of range count as bad values.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Routine.h"
#include "legacy/GameWLManager.h"
#include "legacy/RMD.h"

class AdsWL {
  public:
    static constexpr std::size_t kMaxReplyBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxCatalogueBytes = std::size_t{256} << 10;
    static constexpr std::size_t kMaxEntries = 200;
    static constexpr const char* kCacheFile = "WL.wat";

    static bool bTest;
    static int ret;  // result code of the last reply; -1 while a request runs or after a bad one
    static std::shared_ptr<RMD> rmd;
    static GameWLManager gameWLManager;
    static bool bUpdateImageToBtn;  // a picture was saved: the display reloads them all

    // The server address from the settings ("" when none is set).
    static std::string Server();
    // The request body: the eight members, from the current state.
    static nlohmann::json BuildRequest();

    // Sends the request and handles the reply; run on the display's behaviour.
    static engine::Routine getAds();
    static void getAdsRet(const std::string& postRet);
    static std::shared_ptr<RMD> getRMD(const std::string& postRet);
    // Reads a catalogue into gameWLManager and AdsIds. False when reading stopped early (not
    // XML, no "game" root, a bad "id"): what was read before stays in effect.
    static bool ParseWeaponsXml(const std::string& xml);
    static void Reset2() { ret = -1; }

    // Tests: the initial state.
    static void ResetForTests();
};

// The catalogue text for the log: control characters escaped, the signature values hidden
// (HideSignaturesIn), cut after `maxChars`.
std::string WLLogText(std::string_view text, std::size_t maxChars = 2000);

// Hides from every log line the values of the signature elements in `text`, a catalogue or a
// reply: raw or JSON-escaped, whole or cut short.
void HideSignaturesIn(std::string_view text);
