// Reading of self-ads catalogue documents (pugixml): the document with its limits, the text of
// an element, and the numbers of the format (Weight, Version). Every failure is thrown as one
// of the errors below, whose class names are what the failure events report; the manager
// catches them.
//
// Limits: the text is at most SelfAdsMgr::kMaxCatalogueBytes; comments and processing
// instructions are kept in the tree so that one among the games is seen (and refused).
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace VelSDK::SelfAds {

// Malformed XML, a wrong document element, or a text past the limits.
class XmlException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// A number that is not one.
class FormatException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// A whole number outside 32 bits.
class OverflowException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// A child of Games or of a game element that is not an element (a comment, loose text).
class InvalidCastException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// A required element or value is missing (no Games, Version or Pacakge).
class NullReferenceException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SelfAdsXml {
  public:
    // Parses `text` into `doc`; throws XmlException unless it is well-formed with the single
    // document element GamesConfig.
    static void Load(pugi::xml_document& doc, std::string_view text);
    // How many texts Load has parsed in this process (a diagnostic count).
    static uint64_t DocumentsLoaded();
    // The element at `path` below the document ("GamesConfig/Games"); throws
    // NullReferenceException when there is none.
    static pugi::xml_node Select(const pugi::xml_document& doc, const char* path);
    // The whole text content of `node` (its text and that of every element below it). Documents
    // from Load keep an element's leading text as its value.
    static std::string InnerText(pugi::xml_node node);
    // A decimal number, fraction allowed, white space around it; finite. Throws FormatException.
    static float ParseWeight(std::string_view text);
    // A 32-bit signed decimal integer with an optional sign and white space around it. Throws
    // FormatException or OverflowException.
    static int32_t ParseVersion(std::string_view text);

    // The class name of an error, short ("FormatException") or with its namespaces
    // ("VelSDK.SelfAds.FormatException").
    static std::string ShortTypeName(const std::exception& e);
    static std::string QualifiedTypeName(const std::exception& e);
    // The shortest decimal text that reads back as the same float ("10", "0.5").
    static std::string FloatText(float value);
    // Outside text for a log line: control characters as \xNN, at most 200 bytes.
    static std::string Printable(std::string_view text);
};

}  // namespace VelSDK::SelfAds
