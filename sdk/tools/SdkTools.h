// The SDK's platform tools: addresses of packed and writable files, and the store and share
// screens (desktop intents through platform/os), each use reported as an analytics event.
#pragma once

#include <string>

namespace VelSDK::Tools {

class SdkTools {
  public:
    // Address of a packed file for the engine's packed-asset web request:
    // "file://<assets>/StreamingAssets/<fileName>" on the desktop, the path percent-encoded.
    static std::string GetDataFilePath(const std::string& fileName);
    // The phone's form: "jar:file://" + data path + "!/assets/" + file name, nothing added
    // between the data path and "!/assets/".
    static std::string AndroidDataFilePath(const std::string& dataPath,
                                           const std::string& fileName);

    // Path of a writable file in the data folder. `filename` must be a plain name (no
    // separators, "..", or control characters): otherwise the error is logged and the result is
    // empty, which every file operation refuses.
    static std::string PathForFile(const std::string& filename);
    // PathForFile for a picture that a catalogue names: the name must also be a picture's
    // (".png", ".jpg", ".jpeg") and none of the game's own files (engine::IsOwnedFileName), so
    // that a catalogue can never replace the game's stores. Refused: logged, "".
    static std::string PathForPicture(const std::string& filename);
    // The phone's rule: the persistent data path cut before its last "/", then "/" + filename
    // (so ".../files" gives the folder that holds "files").
    static std::string AndroidPathForFile(const std::string& persistentDataPath,
                                          const std::string& filename);

    // Log, send the event with words Other, Rate / Download, package, and open the store page.
    // A malformed package identifier (PlayStore::IsValidPackage) is refused first: logged as an
    // error, escaped, and nothing else happens. ShareOther does the same.
    static void Rate(const std::string& package);
    static void Download(const std::string& package);
    // The store app's page, else the store's web page in the browser. Failures are logged.
    static void OpenGooglePlay(const std::string& package);
    // Shares "<product> Great Game. Download Url <store web page>" (on the desktop: the
    // clipboard). Failures are logged.
    static void ShareOther(const std::string& package);

  private:
    static void OpenMarket1(const std::string& package);
    static void OpenMarket2(const std::string& package);
};

}  // namespace VelSDK::Tools
