// One reply of the cross-promotion server: result code, message and the catalogue value.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

class RMD {
  public:
    int rc = -1;  // -1 until "rc" was read
    std::string msg;
    nlohmann::json data;

    void setRc(int value) { rc = value; }
    void setMsg(std::string value) { msg = std::move(value); }
    void setData(nlohmann::json value) { data = std::move(value); }
};
